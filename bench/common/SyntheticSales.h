#pragma once
// A large summary result that the window's real statement produces: the
// small demo data set, plus `rows` products of their own, each sold once on
// the day after the demo's last day by 江州市公司 (code 135021000000, which
// reads stored amounts through LNK1). Querying that day alone therefore runs
// statement A (join, grouping, sums) over `rows` sales lines and gives
// exactly `rows` summary rows. The folder is reused when it already holds
// the same number of rows.

#include "DemoGenerator.h"

#include "db/OracleDialect.h"
#include "db/SqliteHandle.h"

#include <QDate>
#include <QDir>
#include <QString>

#include <cstdio>
#include <string>

namespace qelvan::bench {

struct SalesFolder {
    QString dir;
    QString hostDatabase;                                  ///< vuq.db
    QString company = QStringLiteral("江州市公司");
    QString companyCode = QStringLiteral("135021000000");
    QDate day;                                             ///< the synthetic sales' only day
    int rows = 0;
};

inline constexpr char kSyntheticRowsKey[] = "synthetic_rows";

inline int syntheticRowsIn(const std::string& host)
{
    try {
        const db::ConnectionHandle c = db::openConnection(host, SQLITE_OPEN_READONLY);
        const db::StatementHandle q =
            db::prepare(c.get(), std::string("SELECT VALUE FROM DEMO_INFO WHERE NAME='") + kSyntheticRowsKey + "'");
        return db::step(q.get()) ? std::stoi(db::columnText(q.get(), 0)) : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

inline SalesFolder syntheticSales(const QString& dir, int rows)
{
    SalesFolder folder;
    folder.dir = dir;
    folder.hostDatabase = QDir(dir).filePath(QStringLiteral("vuq.db"));
    folder.rows = rows;
    demo::DemoOptions options;
    options.outDir = dir.toStdString();
    options.seed = 20240315;
    options.endDate = QDate(2024, 3, 15);
    folder.day = options.endDate.addDays(1);
    const std::string host = folder.hostDatabase.toStdString();
    const auto stamp = demo::readDemoStamp(options.outDir);
    if (stamp && stamp->seed == options.seed && stamp->endDate == options.endDate && syntheticRowsIn(host) == rows)
        return folder;

    std::printf("data: writing %d synthetic summary rows into %s ...\n", rows, dir.toUtf8().constData());
    std::fflush(stdout);
    demo::generateDemoData(options);
    const std::string n = std::to_string(rows);
    {
        const db::ConnectionHandle c = db::openConnection(host, SQLITE_OPEN_READWRITE);
        db::execute(c.get(), "BEGIN;"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n + ") "
                             "INSERT INTO GSTJYGL1 SELECT printf('S%07d', i), '香烟商品' || i || '号（条装）', '条' FROM n;"
                             "COMMIT;");
    }
    {
        const db::ConnectionHandle c =
            db::openConnection(QDir(dir).filePath(QStringLiteral("LNK1.db")).toStdString(), SQLITE_OPEN_READWRITE);
        // The day index is on TRUNC(date): new lines need the function to be indexed.
        db::registerOracleFunctions(c.get());
        const std::string day = folder.day.toString(Qt::ISODate).toStdString();
        // Quantities never sum to zero: the statement divides by them.
        db::execute(c.get(), "BEGIN;"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n + ") "
                             "INSERT INTO XSVXSFP0 (SPDM00,SL0000,JE0000,SE0000,GSDW00,YWRY00,YWRQ00) "
                             "SELECT printf('S%07d', i), (i % 97) * 2.5 + 1, "
                             "((i % 97) * 2.5 + 1) * ((i % 500) * 1.37 + 10.5), "
                             "round(((i % 97) * 2.5 + 1) * ((i % 500) * 1.37 + 10.5) * 13 / 113, 2), "
                             "'135021000000', '1000', '" + day + " 10:30:00' FROM n;"
                             "COMMIT;");
    }
    {
        const db::ConnectionHandle c = db::openConnection(host, SQLITE_OPEN_READWRITE);
        db::execute(c.get(), std::string("INSERT INTO DEMO_INFO VALUES ('") + kSyntheticRowsKey + "', '" + n + "')");
    }
    return folder;
}

} // namespace qelvan::bench
