// The whole window on the demo content copied into PostgreSQL (a host server
// and two company servers reached through database links), through Qt's
// PostgreSQL driver and through ODBC, against the embedded engine on the same
// content: the same companies, the same sums, the same report and workbook.

#include "PluginDriver.h"
#include "PostgresServers.h"

#include "DatePicker.h"
#include "DrillDown.h"
#include "ModalWindow.h"
#include "SummaryCommands.h"
#include "SummaryGrid.h"
#include "TableWindow.h"
#include "YearComparison.h"
#include "db/Query.h"
#include "grid/GridModel.h"

#include <QTableView>
#include "report/Variables.h"

#include <qelvan/backends.h>

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

namespace {

using namespace qelvan::test;

constexpr const char* kWindowConnection = "qelvan-pg-demo-window";

// One query's result as the window shows it.
struct Summary {
    std::map<QString, QVariantList> rows;   // SPDM00 -> SPMC00, SL0000, JE0000, SE0000, DJIA00, BHSJE0
    QString footers;
    int fieldType = QMetaType::UnknownType;   // of SL0000 as the grid holds it
};

struct QueryCase {
    const char* company;   // short name
    QDate from;
    QDate to;
};

const QueryCase kCases[] = {
    {"江州城区营销部", {2024, 3, 15}, {2024, 3, 15}},   // amount view via LNK1: the end day, both ends of the day
    {"江州城区营销部", {2024, 3, 14}, {2024, 3, 14}},   // sales and returns cancel: no average price
    {"江州城区营销部", {2024, 2, 15}, {2024, 3, 15}},   // one month
    {"青溪县营销部", {2024, 3, 14}, {2024, 3, 14}},     // unit-price view via LNK2, on the other company server
    {"青溪县营销部", {2024, 2, 1}, {2024, 2, 29}},      // a month ending on a leap day
    {"青溪县营销部", {1900, 1, 1}, {2099, 12, 31}},     // everything, outliers included
    {"江州市公司", {2023, 3, 16}, {2024, 3, 15}},       // a year
    {"全部公司", {2024, 2, 15}, {2024, 3, 15}},         // the six linked companies of the list, on both servers
};
const QueryCase& kAllCompanies = kCases[std::size(kCases) - 1];

Summary summaryOf(TFm_Main& w)
{
    Summary s;
    const auto* model = w.dbg_xstgjfp2->model();
    auto value = [&](int row, const char* field) {
        return model->data(model->index(row, model->columnIndex(QLatin1String(field))),
                           qelvan::grid::GridModel::ValueRole);
    };
    for (int r = 0; r < model->rowCount(); ++r) {
        QVariantList& row = s.rows[value(r, "SPDM00").toString()];
        for (const char* field : {"SPMC00", "SL0000", "JE0000", "SE0000", "DJIA00", "BHSJE0"})
            row << value(r, field);
    }
    if (model->rowCount() > 0)
        s.fieldType = value(0, "SL0000").typeId();
    QStringList cells;
    for (const char* name : {"SL0000", "JE0000", "SE0000", "BHSJE0"})
        cells << w.dbg_xstgjfp2->footerText(QStringLiteral("dbg_xstgjfp2") + QLatin1String(name));
    s.footers = cells.join(QLatin1Char('|'));
    return s;
}

Summary run(TFm_Main& w, const QueryCase& c)
{
    w.dtp_qssj->setDate(c.from);
    w.dtp_zzsj->setDate(c.to);
    EXPECT_TRUE(PluginDriver::query(w, QString::fromUtf8(c.company)));
    return summaryOf(w);
}

// Sums differ between the engines in the last bits only: PostgreSQL adds
// exact decimals, the embedded engine doubles.
void expectSame(const Summary& server, const Summary& embedded)
{
    ASSERT_EQ(server.rows.size(), embedded.rows.size());
    for (const auto& [product, row] : embedded.rows) {
        SCOPED_TRACE(product.toStdString());
        ASSERT_TRUE(server.rows.count(product));
        const QVariantList& other = server.rows.at(product);
        EXPECT_EQ(other[0].toString(), row[0].toString());
        for (int i = 1; i < row.size(); ++i) {
            EXPECT_EQ(other[i].isValid(), row[i].isValid()) << i;
            EXPECT_NEAR(other[i].toDouble(), row[i].toDouble(), 1e-6 * std::max(1.0, std::abs(row[i].toDouble()))) << i;
        }
    }
    EXPECT_EQ(server.footers, embedded.footers);
}

// The workbook read back as sorted lines (rows come in the server's order).
QStringList workbookLines(const QString& file)
{
    QProcess reader;
    reader.start(QStandardPaths::findExecutable(QStringLiteral("xlsx2csv")),
                 {file, QStringLiteral("--ignore-formats"), QStringLiteral("float")});
    reader.waitForFinished(60000);
    QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).remove(QLatin1Char('\r')).split(
        QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Numbers to 6 decimals: the engines differ in the last bits of a sum.
    for (QString& line : lines) {
        QStringList cells = line.split(QLatin1Char(','));
        for (QString& cell : cells) {
            bool number = false;
            const double v = cell.toDouble(&number);
            if (number && cell.contains(QLatin1Char('.')))
                cell = QString::number(v, 'f', 6);
        }
        line = cells.join(QLatin1Char(','));
    }
    lines.sort();
    return lines;
}

class PostgresDemo : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (serverFolder().isEmpty())
            GTEST_SKIP() << "no PostgreSQL servers (scripts/postgres start)";
        const QString driver = QString::fromLatin1(GetParam());
        if (driver == QLatin1String("QODBC")) {
            if (psqlOdbcDriver().isEmpty() || !QSqlDatabase::isDriverAvailable(driver))
                GTEST_SKIP() << "psqlODBC or Qt's ODBC driver is not installed (scripts/setup)";
            dataSource = std::make_unique<OdbcDataSource>(demoDatabase());
            window = connectOdbc(QString::fromLatin1(kWindowConnection));
        } else {
            window = connectPsql(QString::fromLatin1(kWindowConnection), demoDatabase());
        }
        ASSERT_TRUE(window.isOpen()) << window.lastError().text().toStdString();
        // A host that keeps decimals exact for its own use: both drivers then
        // hand out NUMERIC as text, which the summary's number fields refuse.
        window.setNumericalPrecisionPolicy(QSql::HighPrecision);
        server.add("VUQ", qelvan::wrapQtSqlConnection(kWindowConnection));
        embedded.add("VUQ", qelvan::openEmbeddedDatabase(QELVAN_PG_DEMO_DIR "/vuq.db", true));
    }

    void TearDown() override
    {
        window = QSqlDatabase();
        QSqlDatabase::removeDatabase(QString::fromLatin1(kWindowConnection));
    }

    QStringList companies(qelvan::Session& session)
    {
        QStringList list;
        PluginDriver driver;
        driver.call(session, parameters("135021000000"), [&](TFm_Main& w, Tdm&) {
            for (int i = 0; i < w.cob_gsmc->count(); ++i)
                list << w.cob_gsmc->itemText(i);
        });
        EXPECT_TRUE(driver.boxes.empty()) << driver.boxes.front().text.toStdString();
        return list;
    }

    std::unique_ptr<OdbcDataSource> dataSource;
    QSqlDatabase window;
    qelvan::SimpleSession server;
    qelvan::SimpleSession embedded;
};

TEST_P(PostgresDemo, CompanyListAndSummariesEqualTheEmbeddedRun)
{
    QStringList onServer = companies(server), onEmbedded = companies(embedded);
    ASSERT_EQ(onEmbedded.size(), 8);   // seven companies and 全部公司
    // The server's order is its own (no ORDER BY); the names are the same.
    onServer.sort();
    onEmbedded.sort();
    EXPECT_EQ(onServer, onEmbedded);

    std::vector<Summary> expected;
    PluginDriver embeddedDriver;
    embeddedDriver.call(embedded, parameters("135021000000"), [&](TFm_Main& w, Tdm&) {
        for (const QueryCase& c : kCases)
            expected.push_back(run(w, c));
    });
    ASSERT_TRUE(embeddedDriver.boxes.empty());

    PluginDriver driver;
    ASSERT_TRUE(driver.call(server, parameters("135021000000"), [&](TFm_Main& w, Tdm&) {
        for (size_t i = 0; i < std::size(kCases); ++i) {
            SCOPED_TRACE(std::string(kCases[i].company) + " " + kCases[i].from.toString(Qt::ISODate).toStdString());
            const Summary s = run(w, kCases[i]);
            ASSERT_TRUE(driver.boxes.empty()) << driver.boxes.front().text.toStdString();
            ASSERT_FALSE(expected[i].rows.empty());
            // Numbers arrive as numbers, not as the driver's text for decimals.
            EXPECT_EQ(s.fieldType, QMetaType::Double);
            expectSame(s, expected[i]);
        }
        // 全部公司 is the sum of its companies' own summaries on the server too.
        std::map<QString, std::array<double, 3>> sums;
        for (const QString& company : onEmbedded) {
            // 云台县营销部 has no link: left out, and its own query shows nothing.
            if (company == QStringLiteral("全部公司") || company == QStringLiteral("云台县营销部"))
                continue;
            const Summary own = run(w, {company.toUtf8().constData(), kAllCompanies.from, kAllCompanies.to});
            for (const auto& [product, row] : own.rows)
                for (int c = 0; c < 3; ++c)
                    sums[product][size_t(c)] += row[c + 1].toDouble();
        }
        const Summary all = run(w, kAllCompanies);
        ASSERT_EQ(all.rows.size(), sums.size());
        for (const auto& [product, row] : all.rows)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(row[c + 1].toDouble(), sums[product][size_t(c)], 1e-6) << product.toStdString() << " " << c;
    }));
}

TEST_P(PostgresDemo, PrintAndExcelExportEqualTheEmbeddedRun)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xlsx2csv")).isEmpty())
        GTEST_SKIP() << "xlsx2csv is not installed to read the workbook back";
    const QueryCase month = kCases[4];
    WorkFolder work(QStringLiteral(QELVAN_SOURCE_DIR "/demo/vuq_xstgjfp1.frf"));

    struct Output {
        QStringList variables;
        int pages = 0;
        QStringList workbook;
    };
    auto output = [&](qelvan::Session& session, const QString& name) {
        Output out;
        PluginDriver driver;
        driver.saveAs = QDir(work.path()).filePath(name);
        driver.call(session, parameters("135021000000"), [&](TFm_Main& w, Tdm&) {
            run(w, month);
            w.SP_print->click();
            w.commands->action(QStringLiteral("exportExcelAction"))->trigger();
        });
        EXPECT_TRUE(driver.boxes.empty()) << driver.boxes.front().text.toStdString();
        EXPECT_EQ(driver.previews, 1);
        out.pages = driver.pages;
        for (const char* v : {"gsmc", "cxrq", "SLHJ", "JEHJ", "SEHJ", "BHSJEHJ"})
            out.variables << qelvan::report::variable(QLatin1String(v)).toString();
        out.workbook = workbookLines(driver.saveAs);
        return out;
    };
    const Output fromEmbedded = output(embedded, QStringLiteral("embedded.xlsx"));
    const Output fromServer = output(server, QStringLiteral("server.xlsx"));
    EXPECT_GT(fromEmbedded.pages, 0);
    EXPECT_EQ(fromServer.pages, fromEmbedded.pages);
    EXPECT_EQ(fromServer.variables, fromEmbedded.variables);
    EXPECT_GT(fromEmbedded.workbook.size(), 10);
    EXPECT_EQ(fromServer.workbook, fromEmbedded.workbook);
}

// The sales lines and the comparison with last year go through the same
// links: each product's lines add up to the same footers as on the embedded
// engine, and both periods of the comparison are the same.
TEST_P(PostgresDemo, SalesLinesAndComparisonEqualTheEmbeddedRun)
{
    struct Result {
        std::map<QString, QString> lineFooters;        // product -> footers of its lines
        std::map<QString, QVariantList> comparison;    // product -> both periods and the changes
    };
    auto analyse = [](qelvan::Session& session) {
        std::vector<Result> results;
        PluginDriver driver;
        QString footers;
        std::map<QString, QVariantList>* comparison = nullptr;
        qelvan::ui::setModalHook([&](QDialog& dialog) {
            auto& table = dynamic_cast<qelvan::ui::TableWindow&>(dialog);
            if (dialog.objectName() == QLatin1String("salesLines")) {
                QStringList cells;
                for (const char* field : {"SL0000", "JE0000", "BHSJE0", "SE0000"})
                    cells << table.grid().footerText(QLatin1String(field));
                footers = cells.join(QLatin1Char('|'));
                return;
            }
            const qelvan::db::Query& rows = table.rows();
            for (int r = 0; r < rows.recordCount(); ++r) {
                QVariantList& row = (*comparison)[rows.text(r, 0)];
                for (int f = 1; f < rows.fieldCount(); ++f)
                    row << (f == 1 ? QVariant(rows.text(r, f)) : QVariant(rows.number(r, f)));
            }
        });
        driver.call(session, parameters("135021000000"), [&](TFm_Main& w, Tdm&) {
            for (const QueryCase& c : {kCases[2], kCases[4], kAllCompanies}) {
                Result result;
                run(w, c);
                const auto* model = w.dbg_xstgjfp2->model();
                for (int r = 0; r < model->rowCount(); ++r) {
                    w.dbg_xstgjfp2->view()->setCurrentIndex(model->index(r, 0));
                    footers.clear();
                    w.commands->action(QStringLiteral("drillDownAction"))->trigger();
                    result.lineFooters[model->displayText(r, 0)] = footers;
                }
                comparison = &result.comparison;
                w.commands->action(QStringLiteral("yearComparisonAction"))->trigger();
                results.push_back(std::move(result));
            }
        });
        qelvan::ui::setModalHook({});
        EXPECT_TRUE(driver.boxes.empty()) << driver.boxes.front().text.toStdString();
        return results;
    };
    const std::vector<Result> expected = analyse(embedded);
    const std::vector<Result> actual = analyse(server);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(expected[i].lineFooters.size(), 5u);
        EXPECT_EQ(actual[i].lineFooters, expected[i].lineFooters);
        ASSERT_EQ(actual[i].comparison.size(), expected[i].comparison.size());
        for (const auto& [product, row] : expected[i].comparison) {
            SCOPED_TRACE(product.toStdString());
            const QVariantList& other = actual[i].comparison.at(product);
            ASSERT_EQ(other.size(), row.size());
            EXPECT_EQ(other[0].toString(), row[0].toString());
            for (int f = 1; f < row.size(); ++f)
                EXPECT_NEAR(other[f].toDouble(), row[f].toDouble(), 1e-6 * std::max(1.0, std::abs(row[f].toDouble())))
                    << f;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, PostgresDemo, ::testing::Values("QPSQL", "QODBC"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
