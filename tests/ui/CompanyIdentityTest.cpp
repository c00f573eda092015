// Companies by identity on the embedded engine: each item of the company box
// queries its own company (code and link), never another of the same short
// name; 全部公司 counts a company once however its link is written or named;
// a company without a link says so where the clerk looks.

#include "WindowFixture.h"

#include "ModalWindow.h"
#include "SummaryCommands.h"
#include "TableWindow.h"

#include <qelvan/backends.h>

#include <sqlite3.h>

#include <QAction>
#include <QLabel>
#include <QTableView>
#include <QStatusBar>
#include <QTemporaryDir>

using namespace qelvan::test;

namespace {

void writeDatabase(const QString& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

class CompanyIdentityTest : public WindowFixture {
protected:
    // A host database over the link files a.db and b.db; the company rows,
    // the sales lines (one product, price 1, so quantity is the amount
    // before tax) and the links are the case's own.
    void build(const std::string& companies, const std::string& linksA, const std::string& linksB,
               const std::string& dbLinks)
    {
        const char* lines = "CREATE TABLE XSVGJFP0(GSDW00 TEXT, YWRY00 TEXT, CKRQ00 TEXT, SPDM00 TEXT,"
                            " SL0000 REAL, DJIA00 REAL);";
        writeDatabase(folder.filePath("a.db"), std::string(lines) + linksA);
        writeDatabase(folder.filePath("b.db"), std::string(lines) + linksB);
        writeDatabase(folder.filePath("host.db"),
                      "CREATE TABLE XTTGSSZ0(GSDM00 TEXT, GSJC00 TEXT, ZBDM00 TEXT, SJZBDM TEXT, DBLINK TEXT);"
                      "CREATE TABLE GSTJYGL1(SPDM00 TEXT, SPMC00 TEXT);"
                      "INSERT INTO GSTJYGL1 VALUES('P1','烟');"
                      "CREATE TABLE DB_LINKS(DB_LINK TEXT, FILE_NAME TEXT);" +
                          dbLinks + companies);
        session.add("VUQ", qelvan::openEmbeddedDatabase(folder.filePath("host.db").toStdString()));
        QDir(folder.path()).mkdir(QStringLiteral("sub"));
        dll_params[0] = QStringLiteral("H1");
    }

    static std::string line(const char* company, double quantity)
    {
        return "INSERT INTO XSVGJFP0 VALUES('" + std::string(company) + "','1000','2004-05-12 10:00:00','P1'," +
               std::to_string(quantity) + ",1);";
    }

    QString query(int item)
    {
        window->cob_gsmc->setCurrentIndex(item);
        window->SB_locate->click();
        return footers();
    }

    QTemporaryDir folder;
};

// Two companies of one short name in this head office's list, a third of
// that name in another head office's, first in the table: each item shows
// its own company's sales.
TEST_F(CompanyIdentityTest, EachItemQueriesItsOwnCompanyNotTheFirstOfItsName)
{
    build("INSERT INTO XTTGSSZ0 VALUES('S0','同名营销部','Y','Y','LNKA'),"
          " ('H1','总部','Z','X',NULL), ('S1','同名营销部','Z','Z','LNKA'), ('S2','同名营销部','Z','Z','LNKA');",
          line("S0", 11) + line("S1", 3) + line("S2", 7), "",
          "INSERT INTO DB_LINKS VALUES('LNKA','a.db'),('LNKB','b.db');");
    TFm_Main& w = open();
    ASSERT_EQ(w.cob_gsmc->count(), 3);
    EXPECT_EQ(query(0), QStringLiteral(" 3.00|3.51|3.00|0.51"));
    EXPECT_EQ(w.summaryStatus->text(), QStringLiteral("同名营销部  2004-05-12 至 2004-05-12  1 种商品"));
    EXPECT_EQ(query(1), QStringLiteral(" 7.00|8.19|7.00|1.19"));
    EXPECT_EQ(query(2), QStringLiteral(" 10.00|11.70|10.00|1.70"));
    EXPECT_EQ(w.summary()->name, QStringLiteral("全部公司（2家）"));
    EXPECT_TRUE(boxes.empty());
}

// One company whose row is repeated with its link typed otherwise, and named
// by a second link to the same file: counted once.
TEST_F(CompanyIdentityTest, ACompanyCountsOnceHoweverItsLinkIsWritten)
{
    build("INSERT INTO XTTGSSZ0 VALUES('H1','总部','Z','X',NULL), ('C5','甲','Z','Z','LNKA'),"
          " ('C6','乙','Z','Z','LNKB'), ('C6','乙','Z','Z',' lnkb'), ('C6','乙','Z','Z','LNKB2'),"
          " ('C7','丙','Z','Z',NULL);",
          line("C5", 2), line("C6", 5),
          "INSERT INTO DB_LINKS VALUES('LNKA','a.db'),('LNKB','b.db'),('LNKB2','./sub/../b.db');");
    TFm_Main& w = open();
    ASSERT_EQ(w.cob_gsmc->count(), 6);
    EXPECT_EQ(query(5), QStringLiteral(" 7.00|8.19|7.00|1.19"));
    ASSERT_NE(w.summary(), nullptr);
    EXPECT_EQ(w.summary()->name, QStringLiteral("全部公司（2家）"));
    EXPECT_EQ(w.summaryStatus->text(),
              QStringLiteral("全部公司（2家）  2004-05-12 至 2004-05-12  1 种商品  未包括（没有数据库链接）：丙"));
    EXPECT_TRUE(w.summaryStatus->toolTip().startsWith(QStringLiteral("包括：甲、乙\n")))
        << w.summaryStatus->toolTip().toStdString();
    EXPECT_EQ(w.summary()->title(), QStringLiteral("全部公司（2家，未包括：丙）"));

    // The same company through each of its rows: the same sums.
    for (int item : {1, 2, 3})
        EXPECT_EQ(query(item), QStringLiteral(" 5.00|5.85|5.00|0.85")) << item;
}

// A company without a link: no box, the grid as it was, and the status bar
// says why nothing was queried.
TEST_F(CompanyIdentityTest, ACompanyWithoutALinkSaysSoInTheStatusBar)
{
    build("INSERT INTO XTTGSSZ0 VALUES('H1','总部','Z','X',NULL), ('C5','甲','Z','Z','LNKA'),"
          " ('C7','云台县营销部','Z','Z',NULL);",
          line("C5", 2), "", "INSERT INTO DB_LINKS VALUES('LNKA','a.db');");
    TFm_Main& w = open();
    const QString rows = query(0);
    EXPECT_EQ(query(1), rows);
    EXPECT_EQ(w.StatusBar1->currentMessage(), QStringLiteral("“云台县营销部”没有数据库链接，无法查询"));
    EXPECT_EQ(gridRows(), 1);
    EXPECT_TRUE(boxes.empty());
    w.cob_gsmc->setCurrentIndex(0);
    EXPECT_EQ(w.StatusBar1->currentMessage(), QString());
}

// A head office over more link files than the engine attaches at once:
// every company added up once, to the cent, as independent sums say.
TEST_F(CompanyIdentityTest, AHeadOfficeOfAnySizeGetsItsWholeSummary)
{
    for (const int files : {12, 60}) {
        SCOPED_TRACE(files);
        QTemporaryDir dir;
        std::string companies = "INSERT INTO XTTGSSZ0 VALUES('H1','总部','Z','X',NULL);";
        std::string links;
        for (int i = 1; i <= files; ++i) {
            const std::string n = std::to_string(i);
            writeDatabase(dir.filePath(QStringLiteral("c%1.db").arg(i)),
                          "CREATE TABLE XSVGJFP0(GSDW00 TEXT, YWRY00 TEXT, CKRQ00 TEXT, SPDM00 TEXT, SL0000 REAL,"
                          " DJIA00 REAL); INSERT INTO XSVGJFP0 VALUES('C" + n + "','1000','2004-05-12 08:00:00','P1'," +
                              n + ",1.01);");
            companies += "INSERT INTO XTTGSSZ0 VALUES('C" + n + "','营销部" + n + "','Z','Z','LNK" + n + "');";
            links += "INSERT INTO DB_LINKS VALUES('LNK" + n + "','c" + n + ".db');";
        }
        writeDatabase(dir.filePath(QStringLiteral("host.db")),
                      "CREATE TABLE XTTGSSZ0(GSDM00 TEXT, GSJC00 TEXT, ZBDM00 TEXT, SJZBDM TEXT, DBLINK TEXT);"
                      "CREATE TABLE GSTJYGL1(SPDM00 TEXT, SPMC00 TEXT); INSERT INTO GSTJYGL1 VALUES('P1','烟');"
                      "CREATE TABLE DB_LINKS(DB_LINK TEXT, FILE_NAME TEXT);" + links + companies);
        session.add("VUQ", qelvan::openEmbeddedDatabase(dir.filePath(QStringLiteral("host.db")).toStdString()));
        dll_params[0] = QStringLiteral("H1");
        TFm_Main& w = open();
        ASSERT_EQ(w.cob_gsmc->count(), files + 1);

        // Company i sold i cartons at 1.01: quantity n(n+1)/2, amount 1.1817,
        // tax 0.1717 and net 1.01 a carton, in cents of exact decimals.
        const long long cartons = files * (files + 1) / 2;
        const auto money = [](long long tenThousandths) {
            return QString::number((tenThousandths + 50) / 10000) + QLatin1Char('.') +
                   QStringLiteral("%1").arg((tenThousandths + 50) / 100 % 100, 2, 10, QLatin1Char('0'));
        };
        const QString expected = QStringLiteral(" %1.00|").arg(cartons) + money(cartons * 11817) + QLatin1Char('|') +
                                 money(cartons * 10100) + QLatin1Char('|') + money(cartons * 1717);
        EXPECT_EQ(query(files), expected);
        EXPECT_EQ(w.summary()->name, QStringLiteral("全部公司（%1家）").arg(files));

        // 明细 of the product: every company's line, adding up to the row.
        int lines = -1;
        QString lineFooters;
        qelvan::ui::setModalHook([&](QDialog& dialog) {
            auto& table = dynamic_cast<qelvan::ui::TableWindow&>(dialog);
            lines = table.rows().recordCount();
            QStringList cells;
            for (const char* field : {"SL0000", "JE0000", "BHSJE0", "SE0000"})
                cells << table.grid().footerText(QLatin1String(field));
            lineFooters = cells.join(QLatin1Char('|'));
        });
        w.dbg_xstgjfp2->view()->setCurrentIndex(w.dbg_xstgjfp2->model()->index(0, 0));
        w.commands->action(QStringLiteral("drillDownAction"))->trigger();
        qelvan::ui::setModalHook({});
        // A line a company, and the 尾差 line where their cents do not add up to the row's.
        EXPECT_GE(lines, files);
        EXPECT_LE(lines, files + 1);
        EXPECT_EQ(lineFooters, expected);
        EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
        window.reset();
    }
}

} // namespace
