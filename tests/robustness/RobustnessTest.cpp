// Bad input and faults from every side of the plug-in: the host's parameters,
// the company table and its links, the sales data, the report template, the
// database connection and the export folder. Each gets a clear message or a
// sensible result, and the window stays usable.

#include "PluginDriver.h"

#include "ModalWindow.h"
#include "app/ErrorBox.h"
#include "SummaryChart.h"
#include "SummaryGrid.h"

#include "export/TableExport.h"
#include "grid/GridModel.h"
#include "report/DataLink.h"
#include "report/Report.h"
#include "report/TemplateReader.h"
#include "report/Variables.h"

#include <qelvan/backends.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStatusBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <optional>

#include <sys/stat.h>

namespace {

using namespace qelvan::test;

// Opens or creates the SQLite file directly, outside the plug-in, and runs a whole script of
// semicolon-separated statements, which sqlite3_exec runs in order until the first failure. An
// ASSERT here returns only from this helper, so a failed setup step is reported and the calling
// test goes on.
void exec(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // Closing before the assertion releases the file even when the script failed, so the plug-in's
    // later connection does not meet a second open handle.
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << (error ? error : "");
}

// Creates or truncates the file and writes the bytes as given; QFile flushes and closes when `f`
// leaves scope, so the bytes are on disk before the caller reads the file.
void writeBytes(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A host database whose companies carry quotes and every kind of bad link.
class OddCompanies : public ::testing::Test {
protected:
    // Builds a host database whose company table XTTGSSZ0, product names GSTJYGL1 and link table
    // DB_LINKS each give one company its own fault. 引号链接部 and 未知链接部 name links with no DB_LINKS
    // row, 空库部 a database without the sales table, 坏文件部 a text file, 文本数量部 text quantities, 缺文件部 a
    // file never created and 无尽视图部 an endless view.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A doubled quote inside an SQL literal stores one quote, so GSDM00 holds 13'5 and ZBDM00
        // holds Z'1, and the plug-in's own statements must carry these codes as data.
        exec(path("vuq.db"),
             "CREATE TABLE XTTGSSZ0(GSDM00 VARCHAR(12), GSJC00 VARCHAR(30), ZBDM00 VARCHAR(12), SJZBDM VARCHAR(12),"
             " DBLINK VARCHAR(30));"
             "INSERT INTO XTTGSSZ0 VALUES"
             " ('13''5', 'O''Neil营销部', 'Z''1', 'Z''1', 'LNK1'),"
             " ('135021000001', '引号链接部', 'Z''1', 'Z''1', 'LN''K'),"
             " ('135021000002', '未知链接部', 'Z''1', 'Z''1', 'NOLINK'),"
             " ('135021000003', '空库部', 'Z''1', 'Z''1', 'EMPTY'),"
             " ('135021000004', '坏文件部', 'Z''1', 'Z''1', 'BADFILE'),"
             " ('135021000005', '文本数量部', 'Z''1', 'Z''1', 'TEXTNUM'),"
             " ('135021000006', '缺文件部', 'Z''1', 'Z''1', 'GONE'),"
             " ('135021000007', '无尽视图部', 'Z''1', 'Z''1', 'ENDLESS');"
             "CREATE TABLE GSTJYGL1(SPDM00 VARCHAR(8), SPMC00 VARCHAR(30));"
             "INSERT INTO GSTJYGL1 VALUES ('11010101', '江州(硬)'), ('11010102', '江州(试销装)');"
             "CREATE TABLE DB_LINKS(DB_LINK VARCHAR(30), FILE_NAME VARCHAR(260));"
             "INSERT INTO DB_LINKS VALUES ('LNK1', 'lnk1.db'), ('EMPTY', 'empty.db'), ('BADFILE', 'bad.db'),"
             " ('TEXTNUM', 'textnum.db'), ('GONE', 'gone.db'), ('ENDLESS', 'endless.db');");
        // One table definition serves both link files that hold sales lines, with the columns the
        // summary reads.
        const char* priceView =
            "CREATE TABLE XSVGJFP0(SPDM00 VARCHAR(8), SL0000 REAL, DJIA00 REAL, GSDW00 VARCHAR(12),"
            " YWRY00 VARCHAR(8), CKRQ00 VARCHAR(19));";
        exec(path("lnk1.db"), priceView);
        // Product 11010101 sells 2 at 100; product 11010102 sells 3 and takes 3 back, netting 0.
        // That gives the two summary rows O'Neil营销部 expects.
        exec(path("lnk1.db"),
             "INSERT INTO XSVGJFP0 VALUES ('11010101', 2, 100, '13''5', '1000', '2024-03-15 10:00:00'),"
             " ('11010102', 3, 50, '13''5', '1000', '2024-03-15 11:00:00'),"
             " ('11010102', -3, 50, '13''5', '1000', '2024-03-15 12:00:00');");
        exec(path("textnum.db"), priceView);
        // Both lines are one product, so the summary has one row; as numbers 'abc' and 'x' read as
        // 0 and '12.5元' as 12.5, so the quantity totals 0 + 12.5 = 12.5.
        exec(path("textnum.db"),
             "INSERT INTO XSVGJFP0 VALUES ('11010101', 'abc', 'x', '135021000005', '1000', '2024-03-15 10:00:00'),"
             " ('11010101', '12.5元', 100, '135021000005', '1000', '2024-03-15 11:00:00');");
        // A valid database that lacks XSVGJFP0, so opening the link succeeds and the statement
        // fails on the missing table.
        exec(path("empty.db"), "CREATE TABLE UNRELATED(X);");
        // A sales view that never ends.
        exec(path("endless.db"),
             "CREATE VIEW XSVGJFP0 AS WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N)"
             " SELECT '11010101' SPDM00, 1.0 SL0000, 100.0 DJIA00, '135021000007' GSDW00, '1000' YWRY00,"
             " '2024-03-15 10:00:00' CKRQ00 FROM N;");
        // 200 copies of a 38-byte sentence, 7600 bytes in all: the file exists and is long enough
        // to be read, but it is not a database.
        writeBytes(path("bad.db"), QByteArray("this is not a database file, only text").repeated(200));
        // The second argument is the read-only flag that the never-writes test also passes, so the
        // host connection here is opened read-only; gone.db has a DB_LINKS row but is never
        // created.
        session.add("VUQ", qelvan::openEmbeddedDatabase(path("vuq.db").toStdString(), true));
    }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    qelvan::SimpleSession session;
};

TEST_F(OddCompanies, QuotesAndBadLinksGetAMessageAndTheWindowStaysOpen)
{
    struct Case {
        const char* company;
        const char* message;   // a fragment of the error box; null: no box
        int rows;              // rows of the summary after the click; -1: not checked
    };
    // Some companies appear twice so that each fragment of one error text is checked by a query of
    // its own, and both fragments must be in the same box.
    const Case cases[] = {
        {"O'Neil营销部", nullptr, 2},
        {"文本数量部", nullptr, 1},
        {"引号链接部", "“LN'K”无效", -1},
        {"未知链接部", "数据库链接“NOLINK”不存在", -1},
        {"空库部", "数据库链接“EMPTY”（", -1},
        {"空库部", "出错：没有表或视图 NEW.XSVGJFP0@EMPTY.", -1},
        {"坏文件部", "数据库链接“BADFILE”的文件 ", -1},
        {"坏文件部", "bad.db 不是数据库.", -1},
        {"缺文件部", "无法打开数据库链接“GONE”的文件 ", -1},
        {"缺文件部", "gone.db：文件不存在.", -1},
        // Every company at once: the first link that cannot be read stops it, named.
        {"全部公司", "“LN'K”无效", -1},
    };
    PluginDriver driver;
    int listed = 0;
    // The host's company code is the quoted 13'5, so the company list is read with a quote in its
    // filter.
    ASSERT_TRUE(driver.call(session, parameters("13'5"), [&](TFm_Main& w, Tdm& data) {
        listed = w.cob_gsmc->count();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.company);
            // Cleared for each case so that the size check counts only the boxes of this query.
            driver.boxes.clear();
            // An ASSERT failure here leaves only the lambda; PluginDriver still clicks Exit
            // afterwards, so the window closes and the test process goes on.
            ASSERT_TRUE(PluginDriver::query(w, QString::fromUtf8(c.company)));
            EXPECT_TRUE(w.isVisible());
            if (!c.message) {
                // gtest builds the streamed text only when the expectation fails, which is exactly
                // when `boxes` is not empty, so front() is safe to call there.
                EXPECT_TRUE(driver.boxes.empty()) << driver.boxes.front().text.toStdString();
            } else {
                ASSERT_EQ(driver.boxes.size(), 1u);
                EXPECT_EQ(driver.boxes[0].icon, qelvan::app::MessageIcon::Error);
                EXPECT_TRUE(driver.boxes[0].text.contains(QString::fromUtf8(c.message)))
                    << driver.boxes[0].text.toStdString();
            }
            if (c.rows >= 0) {
                EXPECT_EQ(data.qry_xstgjfp1->recordCount(), c.rows);
            }
            // The two companies with known contents get checks of the individual values beyond the
            // row count.
            if (QString::fromUtf8(c.company) == QStringLiteral("O'Neil营销部")) {
                // Sold and taken back: quantity 0, so no average price.
                data.qry_xstgjfp1->moveTo(1);
                EXPECT_EQ(data.qry_xstgjfp1->asString(QStringLiteral("SPDM00")), QStringLiteral("11010102"));
                EXPECT_EQ(data.qry_xstgjfp1->asFloat(QStringLiteral("SL0000")), 0.0);
                EXPECT_TRUE(data.qry_xstgjfp1->isNull(QStringLiteral("DJIA00")));
            }
            if (QString::fromUtf8(c.company) == QStringLiteral("文本数量部")) {
                // The database reads text as the number it starts with ('abc' is 0).
                EXPECT_EQ(data.qry_xstgjfp1->asFloat(QStringLiteral("SL0000")), 12.5);
            }
        }
    }));
    EXPECT_EQ(listed, 9);   // eight companies and 全部公司
}

// A link view that never ends: after half a second the progress box, 取消
// stops the statement, the summary is left closed, and the window goes on.
TEST_F(OddCompanies, AQueryThatNeverEndsCanBeCancelled)
{
    PluginDriver driver;
    bool boxCame = false;
    ASSERT_TRUE(driver.call(session, parameters("13'5"), [&](TFm_Main& w, Tdm& data) {
        // The timer lives on the lambda's stack and fires only while events are handled, in
        // practice inside the progress box's loop during the query below.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            // The objectName check ignores any other modal widget; `boxCame` makes sure Cancel is
            // clicked only once.
            if (boxCame || !box || box->objectName() != QLatin1String("QueryProgressBox"))
                return;
            boxCame = true;
            if (auto* cancel = box->findChild<QPushButton*>(QStringLiteral("cancelButton")))
                cancel->click();
        });
        poll.start(10);
        ASSERT_TRUE(PluginDriver::query(w, QStringLiteral("无尽视图部")));
        // Stopped so that it cannot fire during the later query of O'Neil营销部.
        poll.stop();
        // The user's own choice: no error box, the status bar says it.
        EXPECT_TRUE(driver.boxes.empty()) << driver.boxes.front().text.toStdString();
        EXPECT_EQ(w.StatusBar1->currentMessage(), QStringLiteral("查询已取消"));
        EXPECT_FALSE(data.qry_xstgjfp1->active());
        EXPECT_TRUE(w.isVisible());

        // A normal query after the cancelled one must succeed and clear the status message, which
        // shows the cancellation left no state behind.
        driver.boxes.clear();
        ASSERT_TRUE(PluginDriver::query(w, QStringLiteral("O'Neil营销部")));
        EXPECT_TRUE(driver.boxes.empty());
        EXPECT_EQ(data.qry_xstgjfp1->recordCount(), 2);
        EXPECT_EQ(w.StatusBar1->currentMessage(), QString());
    }));
    EXPECT_TRUE(boxCame);
}

TEST_F(OddCompanies, PrintAndExportFaultsAreReportedAndTheWindowStaysOpen)
{
    // WorkFolder copies the demo template into a fresh current folder, which is where the Print
    // button looks for it.
    const WorkFolder work(QStringLiteral(QELVAN_SOURCE_DIR "/demo/vuq_xstgjfp1.frf"));
    const QString templateFile = QDir(work.path()).filePath(QStringLiteral("vuq_xstgjfp1.frf"));
    const QString plainFile = path("a-file");
    // A one-byte plain file placed where the first export case needs a folder; its size is checked
    // again at the end.
    writeBytes(plainFile, "x");
    struct Case {
        const char* name;
        std::optional<QByteArray> templateBytes;   // nothing: no template file
        QString saveAs;                            // empty: print instead of export
        const char* message;                       // the box's text contains this
    };
    // Cases with an empty `saveAs` print and use `templateBytes`, where nullopt leaves the
    // template absent. The export cases leave `templateBytes` unset, which their branch never
    // reads.
    const Case cases[] = {
        {"template missing", std::nullopt, {}, "没有调到报表文件(vuq_xstgjfp1.frf)！"},
        {"template empty", QByteArray(), {}, "不是报表模板文件"},
        {"template binary", QByteArray("\x89PNG\r\n\x1a\n\xff\xfe", 10), {}, "不是 UTF-8 文本"},
        {"export into a file", {}, plainFile + QStringLiteral("/out.xlsx"), "out.xlsx"},
        {"export where nothing can be made", {}, QStringLiteral("/proc/qelvan-export/out.csv"), "out.csv"},
    };
    PluginDriver driver;
    ASSERT_TRUE(driver.call(session, parameters("13'5"), [&](TFm_Main& w, Tdm& data) {
        ASSERT_TRUE(PluginDriver::query(w, QStringLiteral("O'Neil营销部")));
        ASSERT_EQ(data.qry_xstgjfp1->recordCount(), 2);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            driver.boxes.clear();
            if (c.saveAs.isEmpty()) {
                // Removing first means the missing case really has no file and each other case
                // writes into a fresh file.
                QFile::remove(templateFile);
                if (c.templateBytes)
                    writeBytes(templateFile, *c.templateBytes);
                w.SP_print->click();
            } else {
                driver.saveAs = c.saveAs;
                (c.saveAs.endsWith(QLatin1String(".csv")) ? w.commands->action(QStringLiteral("exportCsvAction")) : w.commands->action(QStringLiteral("exportExcelAction")))->trigger();
            }
            EXPECT_TRUE(w.isVisible());
            ASSERT_EQ(driver.boxes.size(), 1u);
            EXPECT_TRUE(driver.boxes[0].text.contains(QString::fromUtf8(c.message)))
                << driver.boxes[0].text.toStdString();
        }
    }));
    // Every print case fails before a preview opens, so the preview hook never counts one.
    EXPECT_EQ(driver.previews, 0);
    EXPECT_EQ(QFileInfo(plainFile).size(), 1);   // the file in the way is left alone
}

// A name typed without its extension in any save dialog (CSV, Excel, the
// chart's 保存图片, the preview's 保存): a file of that name with the
// extension is replaced only after a question. It used to be replaced
// without one, the extension being added after the dialog had looked.
TEST_F(OddCompanies, NoSaveReplacesAFileWithoutAQuestion)
{
    const WorkFolder work(QStringLiteral(QELVAN_SOURCE_DIR "/demo/vuq_xstgjfp1.frf"));
    const QDir folder(work.path());
    const QStringList files = {QStringLiteral("汇总.csv"), QStringLiteral("汇总.xlsx"), QStringLiteral("图表.png"),
                               QStringLiteral("报表.qrp")};
    // Each file starts as three bytes, "old", so a size of 3 later means it was not replaced.
    for (const QString& name : files)
        writeBytes(folder.filePath(name), "old");
    // Returns, joined by spaces in the order of `files`, the names still three bytes long.
    const auto unchanged = [&] {
        QStringList same;
        for (const QString& name : files)
            if (QFileInfo(folder.filePath(name)).size() == 3)
                same << name;
        return same.join(QLatin1Char(' ')).toStdString();
    };

    PluginDriver driver;
    QStringList questions;
    bool replace = false;
    // Records each overwrite question and answers with the current value of `replace`, which is
    // false in the first round and true in the second.
    qelvan::app::setQuestionHook([&](const qelvan::app::MessageRequest& r) {
        questions << r.text;
        return replace;
    });
    // The chart command opens a modal ChartWindow; the hook answers it by setting the save name
    // and clicking its save button. The reference dynamic_cast throws std::bad_cast if any other
    // dialog comes through here.
    qelvan::ui::setModalHook([&](QDialog& dialog) {
        driver.saveAs = folder.filePath(QStringLiteral("图表"));
        dynamic_cast<qelvan::ui::ChartWindow&>(dialog).saveButton->click();
    });
    // The order matters: the two exports share the name 汇总 with no extension, the chart hook
    // switches the name to 图表, and the preview hook switches it to 报表 before Print opens the
    // preview.
    const auto saveEverything = [&](TFm_Main& w) {
        driver.saveAs = folder.filePath(QStringLiteral("汇总"));
        w.commands->action(QStringLiteral("exportCsvAction"))->trigger();
        w.commands->action(QStringLiteral("exportExcelAction"))->trigger();
        w.commands->action(QStringLiteral("summaryChartAction"))->trigger();
        // This replaces PluginDriver's counting preview hook for the rest of the call; the
        // driver's destructor resets it to empty.
        qelvan::report::setPreviewHook([&](qelvan::report::PreviewWindow& preview) {
            driver.saveAs = folder.filePath(QStringLiteral("报表"));
            preview.saveFile();
        });
        w.SP_print->click();
    };
    ASSERT_TRUE(driver.call(session, parameters("13'5"), [&](TFm_Main& w, Tdm&) {
        ASSERT_TRUE(PluginDriver::query(w, QStringLiteral("O'Neil营销部")));
        saveEverything(w);
        // First round, every question answered no: all four files keep their three bytes.
        EXPECT_EQ(unchanged(), files.join(QLatin1Char(' ')).toStdString());
        replace = true;
        // Second round, every question answered yes: none of the four files is still three bytes.
        saveEverything(w);
        EXPECT_EQ(unchanged(), "");
    }));
    // Both hooks are process-wide, so they are cleared here and cannot answer the dialogs of later
    // tests.
    qelvan::ui::setModalHook({});
    qelvan::app::setQuestionHook({});
    QStringList expected;
    for (const QString& name : files)
        expected << QStringLiteral("“%1”已存在。\n您想要替换它吗？").arg(name);
    // Exactly one question per save, in the order of `files`, in each of the two rounds: eight
    // questions in all.
    EXPECT_EQ(questions.join(QLatin1Char('|')).toStdString(), (expected + expected).join(QLatin1Char('|')).toStdString());
    EXPECT_TRUE(driver.boxes.empty());
}

TEST_F(OddCompanies, MissingCompanyTableStillOpensTheWindow)
{
    // The table is dropped through a separate SQLite connection, so only a connection opened
    // afterwards sees that it is gone.
    exec(path("vuq.db"), "DROP TABLE XTTGSSZ0;");
    qelvan::SimpleSession fresh;   // the schema change must be seen
    fresh.add("VUQ", qelvan::openEmbeddedDatabase(path("vuq.db").toStdString(), true));
    PluginDriver driver;
    bool visible = false;
    std::vector<qelvan::app::MessageRequest> atShow;
    ASSERT_TRUE(driver.call(fresh, parameters("135021000000"), [&](TFm_Main& w, Tdm&) {
        visible = w.isVisible();
        // A snapshot taken while the window shows: the failed company query has already put up its
        // box by then.
        atShow = driver.boxes;
        // With an empty list, Query asks for a company, which is the second box.
        w.SB_locate->click();
    }));
    EXPECT_TRUE(visible);
    ASSERT_EQ(atShow.size(), 1u);
    EXPECT_EQ(atShow[0].text.toStdString(), "no such table: XTTGSSZ0.");
    ASSERT_EQ(driver.boxes.size(), 2u);
    EXPECT_EQ(driver.boxes[1].text.toStdString(), "请选择公司名称！");
}

TEST_F(OddCompanies, ParametersThatAreNotCodePage936StillRunTheWindow)
{
    qelvan::CountedStringArray array;
    // These bytes come from the test's own string literal; the plug-in decodes them and the checks
    // below test the decoded text.
    array.appendCp936("\x81\xFF" "13\x80\xFE");   // no character starts with 0x81 0xFF
    // The seven carried values are 0xFF bytes, and the four geometry values are plain ASCII.
    for (int i = 1; i < 8; ++i)
        array.appendCp936("\xFF\xFF\xFF");
    for (const char* g : {"490", "780", "0", "0"})
        array.appendCp936(g);
    PluginDriver driver;
    QStringList list;
    ASSERT_TRUE(driver.call(session, array, [&](TFm_Main& w, Tdm&) {
        for (int i = 0; i < w.cob_gsmc->count(); ++i)
            list << w.cob_gsmc->itemText(i);
    }));
    EXPECT_EQ(list, QStringList{QString()});   // an unknown code: one empty item
    EXPECT_TRUE(driver.boxes.empty());
    // Bytes that do not decode are read as U+FFFD, and the valid ASCII "13" that follows survives
    // decoding.
    EXPECT_TRUE(dll_params.value(0).startsWith(QChar(0xFFFD))) << dll_params.value(0).toStdString();
    EXPECT_TRUE(dll_params.value(0).contains(QStringLiteral("13"))) << dll_params.value(0).toStdString();
}

TEST_F(OddCompanies, ExtremeGeometryStillShowsAndClosesTheWindow)
{
    struct Case {
        const char* height;
        const char* width;
        const char* top;
        const char* left;
    };
    // Covers the int32 extremes, a zero size at the largest offsets, and negative size and
    // offsets.
    const Case cases[] = {
        {"2147483647", "2147483647", "-2147483648", "-2147483648"},
        {"0", "0", "2147483647", "2147483647"},
        {"-40", "-100", "-7", "-9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.height) + " " + c.width + " " + c.top + " " + c.left);
        // A fresh driver for each case, so the boxes and hooks of one case cannot affect the next.
        PluginDriver driver;
        QSize size;
        ASSERT_TRUE(driver.call(session, parameters("13'5", c.height, c.width, c.top, c.left),
                                [&](TFm_Main& w, Tdm&) { size = w.size(); }));
        // However large or negative the requested values, the window's size stays between 0 and
        // QWIDGETSIZE_MAX.
        EXPECT_GE(size.width(), 0);
        EXPECT_LE(size.width(), QWIDGETSIZE_MAX);
        EXPECT_LE(size.height(), QWIDGETSIZE_MAX);
        // After Exit the global window pointer is back to null, so each case starts from no
        // window.
        EXPECT_EQ(Fm_Main, nullptr);
        EXPECT_TRUE(driver.boxes.empty());
    }
}

TEST(LostConnection, AClosedConnectionIsOpenedAgainAndARemovedOneIsNamed)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("vuq.db"));
    exec(file, "CREATE TABLE XTTGSSZ0(GSDM00, GSJC00, ZBDM00, SJZBDM, DBLINK);"
               "INSERT INTO XTTGSSZ0 VALUES ('A1', '甲公司', 'Z1', NULL, NULL);");
    const QString name = QStringLiteral("robustness-lost");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
    }
    qelvan::SimpleSession session;
    session.add("VUQ", qelvan::wrapQtSqlConnection(name.toStdString()));

    PluginDriver driver;
    QString listed;
    bool visible = false;
    ASSERT_TRUE(driver.call(session, parameters("A1"), [&](TFm_Main& w, Tdm&) {
        listed = w.cob_gsmc->currentText();
        // Closed (it used to say "No open database connection named ...", in
        // English, for every later query): opened again with its own
        // parameters; the company list is read again.
        QSqlDatabase::database(name, false).close();
        qelvan::app::guarded([&] { w.FormShow(); });
        EXPECT_TRUE(driver.boxes.empty()) << driver.boxes.front().text.toStdString();
        // Showing the form again must reopen the closed connection itself, without any box.
        EXPECT_TRUE(QSqlDatabase::database(name, false).isOpen());
        // Gone from the toolkit altogether: named.
        QSqlDatabase::removeDatabase(name);
        // After removeDatabase the name is unknown to Qt, so this show can only report it; the
        // window must stay visible.
        qelvan::app::guarded([&] { w.FormShow(); });
        visible = w.isVisible();
    }));
    EXPECT_EQ(listed, QStringLiteral("甲公司"));
    EXPECT_TRUE(visible);
    // Only one box in the whole call: the reopen produced none, and the removed connection
    // produced exactly this one.
    ASSERT_EQ(driver.boxes.size(), 1u);
    EXPECT_EQ(driver.boxes[0].text, QStringLiteral("数据库连接“robustness-lost”已不存在."));
}

// Amounts no summary can hold: an infinite value stored in a REAL column,
// a product whose lines sum past the largest double, and two products each
// near it, whose total does. The query is refused with the product and the
// column named, so no grid, footer, print or file ever sees them.
TEST(NonFiniteAmounts, AreRefusedWithTheProductAndColumnNamed)
{
    QTemporaryDir dir;
    auto path = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    exec(path("vuq.db"),
         "CREATE TABLE XTTGSSZ0(GSDM00, GSJC00, ZBDM00, SJZBDM, DBLINK);"
         "INSERT INTO XTTGSSZ0 VALUES ('135021000011', '无穷单价部', 'Z1', 'Z1', 'INF'),"
         " ('135021000012', '巨量部', 'Z1', 'Z1', 'TWICE'),"
         " ('135021020000', '负无穷部', 'Z1', 'Z1', 'NEGINF'),"
         " ('135021230000', '合计溢出部', 'Z1', 'Z1', 'OVER');"
         "CREATE TABLE GSTJYGL1(SPDM00, SPMC00);"
         "INSERT INTO GSTJYGL1 VALUES ('11010101', '江州(硬)'), ('11010102', '江州(试销装)');"
         "CREATE TABLE DB_LINKS(DB_LINK, FILE_NAME);"
         "INSERT INTO DB_LINKS VALUES ('INF', 'inf.db'), ('TWICE', 'twice.db'), ('NEGINF', 'neginf.db'),"
         " ('OVER', 'over.db');");
    const char* priceView = "CREATE TABLE XSVGJFP0(SPDM00 TEXT, SL0000 REAL, DJIA00 REAL, GSDW00 TEXT, YWRY00 TEXT,"
                            " CKRQ00 TEXT);";
    const char* amountView = "CREATE TABLE XSVXSFP0(SPDM00 TEXT, SL0000 REAL, JE0000 REAL, SE0000 REAL, GSDW00 TEXT,"
                             " YWRY00 TEXT, YWRQ00 TEXT);";
    exec(path("inf.db"), priceView);
    // SQLite reads 9e999 as +Inf when it stores the REAL, so product 11010101 carries an infinite
    // price; product 11010102's finite line at 1 × 10 comes before it.
    exec(path("inf.db"), "INSERT INTO XSVGJFP0 VALUES ('11010102', 1, 10, '135021000011', '1000', '2024-03-15 09:00:00'),"
                         " ('11010101', 2, 9e999, '135021000011', '1000', '2024-03-15 10:00:00');");
    exec(path("twice.db"), priceView);
    // Each line is finite, but two quantities of 1e308 add up past the largest double (about
    // 1.8e308), so the product's quantity sum is infinite.
    exec(path("twice.db"), "INSERT INTO XSVGJFP0 VALUES ('11010101', 1e308, 0, '135021000012', '1000', '2024-03-15 10:00:00'),"
                           " ('11010101', 1e308, 0, '135021000012', '1000', '2024-03-15 11:00:00');");
    exec(path("neginf.db"), amountView);
    // -9e999 is stored as -Inf in the JE0000 amount column, next to an ordinary line of 10.
    exec(path("neginf.db"), "INSERT INTO XSVXSFP0 VALUES ('11010101', 1, -9e999, 0, '135021020000', '1000',"
                            " '2024-03-15 10:00:00'), ('11010101', 1, 10, 0, '135021020000', '1000', '2024-03-15 11:00:00');");
    exec(path("over.db"), amountView);
    // Two products with 1e308 each: each amount alone is finite, but their sum of 2e308 is not, so
    // the error names the product whose addition overflowed.
    exec(path("over.db"), "INSERT INTO XSVXSFP0 VALUES ('11010101', 1, 1e308, 0, '135021230000', '1000',"
                          " '2024-03-15 10:00:00'), ('11010102', 1, 1e308, 0, '135021230000', '1000', '2024-03-15 11:00:00');");
    qelvan::SimpleSession session;
    session.add("VUQ", qelvan::openEmbeddedDatabase(path("vuq.db").toStdString(), true));

    const struct {
        const char* company;
        const char* message;
    } cases[] = {
        {"无穷单价部", "商品“11010101 江州(硬)”的金额(含税)为无穷大，不是有效的数值，无法汇总."},
        {"巨量部", "商品“11010101 江州(硬)”的数量为无穷大，不是有效的数值，无法汇总."},
        {"负无穷部", "商品“11010101 江州(硬)”的金额(含税)为负无穷大，不是有效的数值，无法汇总."},
        {"合计溢出部", "加上商品“11010102 江州(试销装)”后，金额(含税)的合计超出了可以计算的范围，无法汇总."},
    };
    const WorkFolder work(QStringLiteral(QELVAN_SOURCE_DIR "/demo/vuq_xstgjfp1.frf"));
    PluginDriver driver;
    // A file name answered in advance, so that an export which wrongly ran would leave a file for
    // the last check to find.
    driver.saveAs = QDir(work.path()).filePath(QStringLiteral("汇总.csv"));
    ASSERT_TRUE(driver.call(session, parameters("135021000011"), [&](TFm_Main& w, Tdm& data) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.company);
            driver.boxes.clear();
            ASSERT_TRUE(PluginDriver::query(w, QString::fromUtf8(c.company)));
            ASSERT_EQ(driver.boxes.size(), 1u);
            EXPECT_EQ(driver.boxes[0].icon, qelvan::app::MessageIcon::Error);
            EXPECT_EQ(driver.boxes[0].text.toStdString(), c.message);
            // A refused query leaves the dataset closed, the grid without rows and the footer
            // empty, so nothing later can show the refused values.
            EXPECT_FALSE(data.qry_xstgjfp1->active());
            EXPECT_EQ(w.dbg_xstgjfp2->model()->rowCount(), 0);
            EXPECT_EQ(w.dbg_xstgjfp2->footerText(QStringLiteral("JE0000")), QString());

            driver.boxes.clear();
            // Print and CSV export then each refuse with their own "no records" box, in that
            // order.
            w.SP_print->click();
            w.commands->action(QStringLiteral("exportCsvAction"))->trigger();
            ASSERT_EQ(driver.boxes.size(), 2u);
            EXPECT_EQ(driver.boxes[0].text, QStringLiteral("无记录可供打印！"));
            EXPECT_EQ(driver.boxes[1].text, QStringLiteral("无记录可供导出！"));
        }
    }));
    EXPECT_EQ(driver.previews, 0);
    EXPECT_FALSE(QFileInfo::exists(driver.saveAs));
}

// The report template as the Print button loads it.
class Templates : public ::testing::Test {
protected:
    // Reads the demo template that WorkFolder also copies; SetUp asserts it is not empty, because
    // several cases are built by editing it.
    static QByteArray demoTemplate()
    {
        QFile f(QStringLiteral(QELVAN_SOURCE_DIR "/demo/vuq_xstgjfp1.frf"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_FALSE(demoTemplate().isEmpty());
        qelvan::app::Application::instance().ensureGuiApplication();
        // Every box the report engine shows is collected in `boxes` instead of appearing on
        // screen; TearDown removes the hook.
        qelvan::app::setMessageHook([this](const qelvan::app::MessageRequest& r) { boxes.push_back(r); });
        // One summary row, with values in the column order of `rows` below, so a good template has
        // data to prepare.
        rows.addRow({QStringLiteral("11010101"), QStringLiteral("江州(硬)"), 2.0, 234.0, 34.0, 100.0, 200.0});
    }
    void TearDown() override { qelvan::app::setMessageHook({}); }

    QTemporaryDir dir;
    std::vector<qelvan::app::MessageRequest> boxes;
    // The data link is registered under frDBDataSet1 with the seven columns the template reads.
    qelvan::report::TableDataLink rows{QStringLiteral("frDBDataSet1"),
                                       {"SPDM00", "SPMC00", "SL0000", "JE0000", "SE0000", "DJIA00", "BHSJE0"}};
};

// A template padded with comment lines to exactly `size` bytes.
QByteArray paddedTo(const QByteArray& layout, qsizetype size)
{
    // The filler line is 44 bytes including its newline.
    const QByteArray line("# filler line of a very large template file\n");
    const qsizetype room = size - layout.size();
    // Whole filler lines fill room − 1 bytes as far as they go; a run of '#' and a final newline
    // make up the rest exactly. For room 100: 99 / 44 = 2 lines, 88 bytes, then 11 '#' and '\n'
    // for 100. The code needs room to be at least 1.
    QByteArray filler = line.repeated((room - 1) / line.size());
    filler += QByteArray(room - filler.size() - 1, '#') + '\n';
    QByteArray padded = layout;
    // Inserted after the first line, so the template still begins with its own first line.
    padded.insert(layout.indexOf('\n') + 1, filler);
    return padded;
}

TEST_F(Templates, BadTemplatesAreReportedAndNothingIsPrepared)
{
    const QByteArray good = demoTemplate();
    const qsizetype limit = qelvan::report::maxTemplateBytes;
    // 4 × 1024 × 1024 = 4194304 bytes; the "a byte too large" case therefore expects 4194305 in
    // its message.
    ASSERT_EQ(limit, 4 * 1024 * 1024);
    struct Case {
        const char* name;
        std::optional<QByteArray> bytes;   // nothing: no file at all
        bool loads;                        // loadFromFile's answer
        const char* message;               // fragment of the engine's box; null: none
        bool pages;                        // whether preparing gives pages
    };
    // loadFromFile answers false only for the missing file, and then shows no box; every fault of
    // the content shows up only when preparing.
    const Case cases[] = {
        {"missing", std::nullopt, false, nullptr, false},
        {"empty", QByteArray(), true, "不是报表模板文件", false},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\xff\xfe", 18), true, "不是 UTF-8 文本", false},
        {"NUL bytes", QByteArray("qelvan-report 1\n\0\0\0", 19), true, "第 2 行", false},
        {"truncated at a line", good.left(good.indexOf("text name")) + "text name\n", true, "缺少位置", false},
        {"as large as allowed (4 MiB)", paddedTo(good, limit), true, nullptr, true},
        {"a byte too large", paddedTo(good, limit + 1), true, "文件太大（4194305 字节），报表文件最大 4 MiB", false},
        {"expression error", QByteArray(good).replace("[gsmc]", "[gsmc2]"), true, "未知的变量“gsmc2”", false},
        {"unknown field", QByteArray(good).replace("\"SPMC00\"", "\"SPMC01\""), true, "没有字段“SPMC01”", false},
    };
    // Values for every variable the demo template uses, so that only the [gsmc2] case meets an
    // unknown variable.
    qelvan::report::setVariable(QStringLiteral("gsmc"), QStringLiteral("甲"));
    for (const char* v : {"cxrq", "SLHJ", "JEHJ", "SEHJ", "BHSJEHJ"})
        qelvan::report::setVariable(QString::fromLatin1(v), 0.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        const QString file = dir.filePath(QStringLiteral("vuq_xstgjfp1.frf"));
        // Removing first means the missing case really has no file and a shorter case cannot keep
        // bytes from a longer one.
        QFile::remove(file);
        if (c.bytes)
            writeBytes(file, *c.bytes);
        // A fresh Report for each case, so no template that was loaded earlier can carry over into
        // the next prepare.
        qelvan::report::Report report(QStringLiteral("frReport"));
        report.addDataLink(&rows);
        EXPECT_EQ(report.loadFromFile(file), c.loads);
        const bool prepared = report.prepare();
        EXPECT_EQ(prepared, c.pages);
        if (c.message) {
            ASSERT_FALSE(boxes.empty());
            EXPECT_TRUE(boxes[0].text.contains(QString::fromUtf8(c.message))) << boxes[0].text.toStdString();
        } else {
            EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
        }
    }
}

// A FIFO (it hung in open() for ever) or a link to a device (a link to
// /dev/zero read until memory ran out) is refused at once.
TEST_F(Templates, OnlyRegularFilesAreRead)
{
    const QString file = dir.filePath(QStringLiteral("vuq_xstgjfp1.frf"));
    // Each maker puts a special file under the template's name: a FIFO with mode 0600, then a
    // symlink to /dev/zero.
    const std::function<bool()> makers[] = {
        [&] { return mkfifo(file.toLocal8Bit().constData(), 0600) == 0; },
        [&] { return QFile::link(QStringLiteral("/dev/zero"), file); },
    };
    for (const auto& make : makers) {
        boxes.clear();
        QFile::remove(file);
        ASSERT_TRUE(make());
        qelvan::report::Report report(QStringLiteral("frReport"));
        report.addDataLink(&rows);
        // Loading only records the file and succeeds; the refusal comes from prepare, with exactly
        // one box.
        EXPECT_TRUE(report.loadFromFile(file));
        EXPECT_FALSE(report.prepare());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("无法读取报表文件 vuq_xstgjfp1.frf：不是普通文件"));
    }
}

// 商 takes three bytes in UTF-8, so keeping only its first byte ends the file in the middle of a
// character.
TEST_F(Templates, TemplateCutInsideACharacterIsRefused)
{
    const QByteArray good = demoTemplate();
    const QString file = dir.filePath(QStringLiteral("vuq_xstgjfp1.frf"));
    writeBytes(file, good.left(good.indexOf("商品名称") + 1));   // ends with the first byte of 商
    qelvan::report::Report report(QStringLiteral("frReport"));
    report.addDataLink(&rows);
    EXPECT_TRUE(report.loadFromFile(file));
    EXPECT_FALSE(report.prepare());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("不是 UTF-8 文本"))) << boxes[0].text.toStdString();
}

TEST(ExportFolder, UnwritableTargetsFailWithTheFileNamedAndLeaveNothing)
{
    QTemporaryDir dir;
    const QString plainFile = dir.filePath(QStringLiteral("a-file"));
    writeBytes(plainFile, "x");
    // A minimal snapshot with one captioned column and one row, enough for either writer to
    // attempt a file.
    qelvan::exporting::TableSnapshot table;
    table.company = QStringLiteral("甲");
    qelvan::exporting::ExportColumn code;
    code.caption = QStringLiteral("商品代码");
    table.columns.push_back(code);
    table.rows.push_back({QStringLiteral("11010101")});
    // Four ways to fail: a path under a plain file, a missing folder chain, a folder where no file
    // can be created, and a target that is itself a folder.
    const QString targets[] = {
        plainFile + QStringLiteral("/out"),                          // folder is a file
        dir.filePath(QStringLiteral("no/such/folder/out")),         // folder missing
        QStringLiteral("/proc/qelvan-export/out"),                  // no files can be made there, even by root
        dir.path(),                                                 // the target is a folder
    };
    // Hidden entries are listed too, so any temporary file a failed write left behind would change
    // the list.
    const auto before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& target : targets) {
        for (const char* extension : {".csv", ".xlsx"}) {
            // The folder target is used as it is, without an extension, so it is refused as a
            // folder and not as a new file name inside it.
            const QString path = target == dir.path() ? target : target + QString::fromLatin1(extension);
            SCOPED_TRACE(path.toStdString());
            try {
                if (QByteArray(extension) == ".csv")
                    qelvan::exporting::writeCsv(table, path);
                else
                    qelvan::exporting::writeXlsx(table, path);
                // Reached only when the writer returned normally, which this test counts as a
                // failure.
                ADD_FAILURE() << "written";
            } catch (const qelvan::exporting::ExportError& e) {
                // The error text names the full path that was asked for, including its extension.
                EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            }
        }
    }
    // After eight failed writes the temporary folder holds exactly what it held before.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

} // namespace
