/*
 * Tests the CSV and workbook exports and the clipboard copies of the sales summary grid, checking
 * that each output matches what the grid shows. Each test drives the main window through its
 * command actions, its context menu or a Ctrl+C key event. A file dialog hook records every
 * request and answers with a path the test chooses. Workbooks are read back with the external
 * xlsx2csv tool when it is installed. The ExactExportTest fixture feeds rows with formula-like
 * names and amounts large enough that rounding shows, to check cents, totals and formula
 * neutralising.
 */
#include "OutputFixture.h"

#include "SummaryCommands.h"
#include "SummarySnapshot.h"

#include "app/FileDialog.h"
#include "export/TableExport.h"
#include "grid/DataGrid.h"

#include <QAction>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>

#include <functional>

using namespace qelvan::test;
using qelvan::app::FileDialogRequest;

namespace {

// The seven column captions in grid order, joined by commas as the CSV header line writes them;
// the copy test swaps the commas for tabs to get the clipboard header.
const QString captions = QStringLiteral("商品代码,商品名称,单价,数量（条）,金额(含税),金额(不含税),税额");

// Each test sets answer before triggering an export, and the hook hands that path back as the
// dialog's choice while keeping the request for later checks.
class ExportTest : public OutputFixture {
protected:
    void SetUp() override
    {
        OutputFixture::SetUp();
        // The hook is installed after the base SetUp, so every dialog the window opens in a test
        // is recorded in requests rather than shown.
        qelvan::app::setFileDialogHook([this](const FileDialogRequest& r) {
            requests.push_back(r);
            return answer;
        });
    }
    void TearDown() override
    {
        // Clears the hook before the base TearDown, so nothing calls a lambda that still captures
        // this fixture after it is gone.
        qelvan::app::setFileDialogHook({});
        OutputFixture::TearDown();
    }

    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as an empty array, so a missing export shows up as a
        // failed comparison instead of an exception.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString answer;
    std::vector<FileDialogRequest> requests;
};

// The file holds the rows as the grid shows them, and its name and title
// name the query they came from, not a selection changed since.
TEST_F(ExportTest, ExportsTheShownRowsInTheGridsOrder)
{
    TFm_Main& w = queried();
    // The expected rows come out with quantities -1.75, 4 and 10.25, so this click sorts the grid
    // ascending by that column, and both files must follow that order.
    clickHeader("SL0000");
    w.cob_gsmc->setCurrentIndex(1);
    w.dtp_qssj->setDate(QDate(2004, 4, 1));

    // The expected file is answer plus ".csv", so the format's extension is appended when the
    // chosen name has none.
    answer = work.filePath(QStringLiteral("汇总"));   // no extension: the format's is added
    w.commands->action(QStringLiteral("exportCsvAction"))->trigger();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].proposedName, QStringLiteral("甲_2004-05-10_2004-05-12.csv"));
    EXPECT_EQ(requests[0].owner, &w);
    const QByteArray csv = readAll(answer + QStringLiteral(".csv"));
    // The UTF-8 byte order mark; the comparison below skips these three bytes with mid(3).
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    // Numbers with the grid's decimals: six for the price, two for money,
    // the general form for the quantity.
    EXPECT_EQ(csv.mid(3).toStdString(), (captions + QStringLiteral("\r\n"
                                                                   "10000003,丙烟,11.428571,-1.75,-20.00,-22.00,2.00\r\n"
                                                                   "10000002,乙烟,29.250000,4,117.00,100.00,17.00\r\n"
                                                                   "10000001,甲烟,97.609700,10.25,1000.50,1022.70,-22.20\r\n"))
                                            .toStdString());

    // This name already ends in .xlsx, and the file is checked under exactly this path, so no
    // second extension is added.
    answer = work.filePath(QStringLiteral("汇总.xlsx"));
    w.commands->action(QStringLiteral("exportExcelAction"))->trigger();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].proposedName, QStringLiteral("甲_2004-05-10_2004-05-12.xlsx"));
    // No message box means the export neither failed nor warned.
    EXPECT_TRUE(boxes.empty());
    ASSERT_TRUE(QFileInfo(answer).isFile());

    const QString xlsx2csv = QStandardPaths::findExecutable(QStringLiteral("xlsx2csv"));
    if (xlsx2csv.isEmpty())
        GTEST_SKIP() << "xlsx2csv is not installed to read the workbook back";
    QProcess reader;
    // The format list takes every word after it, so the file goes first.
    reader.start(xlsx2csv, {answer, QStringLiteral("--ignore-formats"), QStringLiteral("float")});
    // Waits up to 60 seconds for the reader, failing the test rather than hanging if it stalls.
    ASSERT_TRUE(reader.waitForFinished(60000));
    // Trimming drops the final newline and removing carriage returns leaves plain lines, so
    // splitting yields exactly the sheet's rows.
    QStringList sheet = QString::fromUtf8(reader.readAllStandardOutput()).trimmed().remove(QLatin1Char('\r')).split(
        QLatin1Char('\n'));
    // Six lines: the title, the captions, the three data rows and the totals row.
    ASSERT_EQ(sheet.size(), 6);
    // The totals are the SUM formulas' stored results: the exact sums, which
    // the footer shows rounded.
    const QStringList totals = sheet.takeLast().split(QLatin1Char(','));
    EXPECT_EQ(lines(sheet), lines({
                                QStringLiteral("商品销售汇总表  甲  2004-05-10  至  2004-05-12,,,,,,"),
                                captions,
                                QStringLiteral("10000003,丙烟,11.428571,-1.75,-20,-22,2"),
                                QStringLiteral("10000002,乙烟,29.25,4,117,100,17"),
                                QStringLiteral("10000001,甲烟,97.6097,10.25,1000.5,1022.7,-22.2"),
                            }));
    ASSERT_EQ(totals.size(), 7);
    // Only the first cell of the totals row holds the label; the name and price columns have no
    // sum, so they stay empty.
    EXPECT_EQ(lines(totals.mid(0, 3)), lines({QStringLiteral("合计"), QString(), QString()}));
    // Worked sums: quantity 10.25+4-1.75=12.5, amount 1000.50+117-20=1097.5, net
    // 1022.70+100-22=1100.7, tax -22.20+17+2=-3.2; the tolerance absorbs binary floating-point
    // error.
    const double sums[] = {12.5, 1097.5, 1100.7, -3.2};
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(totals[3 + c].toDouble(), sums[c], 1e-9) << totals[3 + c].toStdString();
}

// Each column carries the pattern it is shown in: the net amount's locale
// default resolved, so an unusual currency setting reaches the workbook.
TEST_F(ExportTest, SnapshotCarriesTheGridsColumns)
{
    // The settings are changed before queried(), so the grid builds its column formats from them.
    settings.currencyString = QStringLiteral("EUR");
    settings.currencyFormat = 3;
    settings.currencyDecimals = 3;
    TFm_Main& w = queried();
    const auto snapshot = qelvan::ui::summarySnapshot(*w.dbg_xstgjfp2, *w.summary());
    QStringList columns;
    // Each column is flattened into one pipe-joined line so a single comparison covers kind,
    // pattern, footer and width; the fifth field is the footer pattern for summed columns and the
    // footer text otherwise.
    for (const auto& c : snapshot.columns)
        columns << QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(c.caption)
                       .arg(c.kind == qelvan::exporting::ColumnKind::Number ? "number" : "text")
                       .arg(c.displayPattern)
                       .arg(c.footer == qelvan::exporting::FooterKind::Sum ? "sum" : "none")
                       .arg(c.footer == qelvan::exporting::FooterKind::Sum ? c.footerPattern : c.footerText)
                       .arg(c.width);
    // Only the net amount column picks up the EUR setting; the price and amount columns keep their
    // own ￥ patterns.
    EXPECT_EQ(lines(columns), lines({
                           QStringLiteral("商品代码|text||none|合计|91"),
                           QStringLiteral("商品名称|text||none||112"),
                           QStringLiteral("单价|number|￥,0.000000;-￥,0.000000|none||126"),
                           QStringLiteral("数量（条）|number||sum| 0.00|101"),
                           QStringLiteral("金额(含税)|number|￥,0.00;-￥,0.00|sum|0.00;-0.00|125"),
                           QStringLiteral("金额(不含税)|number|,0.000 EUR;-,0.000 EUR|sum|0.00;-0.00|112"),
                           QStringLiteral("税额|number|,0.00;-,0.00|sum|0.00;-0.00|111"),
                       }));
    EXPECT_EQ(snapshot.dateRange, QStringLiteral("2004-05-10  至  2004-05-12"));
    ASSERT_EQ(snapshot.rowCount(), 3);
    std::vector<qelvan::exporting::ExportRow> rows;
    snapshot.forEachRow([&](const qelvan::exporting::ExportRow& row) { rows.push_back(row); });
    ASSERT_EQ(rows.size(), 3u);
    // Cells keep their types: the code stays text while the quantity is the number 10.25, not its
    // display string.
    EXPECT_EQ(rows[1][0], qelvan::exporting::CellValue(QStringLiteral("10000001")));
    EXPECT_EQ(rows[1][3], qelvan::exporting::CellValue(10.25));
}

// Under a locale whose money has no decimals (ja_JP) the screen writes the
// amounts as the locale writes money, as designed, but the files keep the
// cents: the CSV wrote 1023 for 1022.70, which the footer and the report
// showed. Both writers take the pattern with at least two decimals.
TEST_F(ExportTest, FilesKeepTheCentsWhateverTheLocalesCurrencyDigits)
{
    settings.currencyString = QStringLiteral("￥");
    settings.currencyDecimals = 0;
    TFm_Main& w = queried();
    // With zero currency decimals the grid shows the net amount 1022.70 as ￥1,023, while the
    // columns without a currency sign still show two decimals.
    EXPECT_EQ(gridRow(1).toStdString(), "10000001|甲烟|￥97.609700|10.25|￥1,000.50|￥1,023|-22.20");
    const auto snapshot = qelvan::ui::summarySnapshot(*w.dbg_xstgjfp2, *w.summary());
    // The snapshot pattern still has two decimals even though the grid dropped them.
    EXPECT_EQ(snapshot.columns[5].displayPattern.toStdString(), "￥,0.00;-￥,0.00");

    answer = work.filePath(QStringLiteral("汇总.csv"));
    w.commands->action(QStringLiteral("exportCsvAction"))->trigger();
    EXPECT_EQ(QString::fromUtf8(readAll(answer).mid(3)).split(QStringLiteral("\r\n")).value(2).toStdString(),
              "10000001,甲烟,97.609700,10.25,1000.50,1022.70,-22.20");
    EXPECT_TRUE(boxes.empty());
}

// Without rows, every export and copy command says so and asks for no file.
TEST_F(ExportTest, NothingToExportOrCopyWithoutRows)
{
    companies();
    vuq->answer("@LNK1", summaryRows({}));
    TFm_Main& w = open();
    const QList<QAction*> menu = w.dbg_xstgjfp2->contextActions();
    // The first two entries are the copy commands the loop triggers directly as menu[0] and
    // menu[1].
    ASSERT_EQ(menu.size(), 7);   // the copies, the exports, then the commands of AnalysisTest
    const struct {
        const char* name;
        std::function<void()> run;
    } commands[] = {
        {"Excel", [&] { w.commands->action(QStringLiteral("exportExcelAction"))->trigger(); }},
        {"CSV", [&] { w.commands->action(QStringLiteral("exportCsvAction"))->trigger(); }},
        {"copy selected", [&] { w.commands->action(QStringLiteral("copySelectedAction"))->trigger(); }},
        {"copy all", [&] { w.commands->action(QStringLiteral("copyAllAction"))->trigger(); }},
        {"menu: copy selected", [&] { menu[0]->trigger(); }},
        {"menu: copy all", [&] { menu[1]->trigger(); }},
        {"Ctrl+C in the rows",
         [&] {
             QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
             QApplication::sendEvent(w.dbg_xstgjfp2->view(), &copy);
         }},
    };
    // Seeding the clipboard shows whether any copy command overwrote it despite having no rows.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // The first pass runs before any query; the second clicks locate so a query runs and returns
    // no rows.
    for (const char* state : {"before any query", "a query without rows"}) {
        if (QLatin1String(state) != QLatin1String("before any query"))
            w.SB_locate->click();
        for (const auto& c : commands) {
            SCOPED_TRACE(testing::Message() << state << ", " << c.name);
            boxes.clear();
            c.run();
            // Exactly one information box per command, and it must come before any dialog or
            // clipboard write.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, QStringLiteral("无记录可供导出！"));
            EXPECT_EQ(boxes[0].icon, qelvan::app::MessageIcon::Information);
        }
    }
    // The query is open after the second pass, so the box there comes from the empty result rather
    // than from no query having run.
    EXPECT_TRUE(data->qry_xstgjfp1->active());
    // No file dialog was asked for in either state.
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
}

// A file that cannot be written gets the error box naming it, and nothing
// is left under the name or beside it.
TEST_F(ExportTest, UnwritablePathShowsTheReasonAndLeavesNoFile)
{
    // A regular file named blocker makes any path under it impossible to create.
    writeFile(work.filePath(QStringLiteral("blocker")), "not a folder");
    // A folder already holds the name taken.xlsx, so a file cannot be written there.
    ASSERT_TRUE(QDir(work.path()).mkdir(QStringLiteral("taken.xlsx")));
    TFm_Main& w = queried();
    // Hidden entries are listed too, so a temporary file left beside the target would also change
    // the listing.
    const QStringList before = QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    const struct {
        const char* name;
        QString path;
        QAction* action;
    } cases[] = {
        {"folder is a file", work.filePath(QStringLiteral("blocker/汇总.xlsx")), w.commands->action(QStringLiteral("exportExcelAction"))},
        {"folder is a file, CSV", work.filePath(QStringLiteral("blocker/汇总.csv")), w.commands->action(QStringLiteral("exportCsvAction"))},
        {"name is a folder", work.filePath(QStringLiteral("taken.xlsx")), w.commands->action(QStringLiteral("exportExcelAction"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        answer = c.path;
        c.action->trigger();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].icon, qelvan::app::MessageIcon::Error);
        // The box text must contain the full path that failed.
        EXPECT_TRUE(boxes[0].text.contains(c.path)) << boxes[0].text.toStdString();
        EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    }
    // The folder that took the name is left as a folder, and the blocking file keeps its content.
    EXPECT_TRUE(QFileInfo(work.filePath(QStringLiteral("taken.xlsx"))).isDir());
    EXPECT_EQ(readAll(work.filePath(QStringLiteral("blocker"))), QByteArray("not a folder"));
}

TEST_F(ExportTest, CopyTakesTheRowsWithTheHeaderInTheGridsOrder)
{
    TFm_Main& w = queried();
    clickHeader("SL0000");
    QItemSelectionModel* selection = w.dbg_xstgjfp2->view()->selectionModel();
    selection->clearSelection();
    // Rows are selected as 2 then 0, yet the clipboard below holds row 0 before row 2, so copies
    // follow the grid's order, not the selection order.
    for (int row : {2, 0})
        selection->select(w.dbg_xstgjfp2->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);

    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(w.dbg_xstgjfp2->view(), &copy);
    const QString header = QString(captions).replace(QLatin1Char(','), QLatin1Char('\t')) + QLatin1Char('\n');
    // Unlike the CSV, the clipboard takes the grid's display text, with currency signs and
    // thousands separators.
    const QString first = QStringLiteral("10000003\t丙烟\t￥11.428571\t-1.75\t-￥20.00\t-￥22.00\t2.00\n");
    const QString second = QStringLiteral("10000002\t乙烟\t￥29.250000\t4\t￥117.00\t￥100.00\t17.00\n");
    const QString third = QStringLiteral("10000001\t甲烟\t￥97.609700\t10.25\t￥1,000.50\t￥1,022.70\t-22.20\n");
    EXPECT_EQ(QApplication::clipboard()->text(), header + first + third);

    // Index 1 of the context menu is copy all, which takes every row whatever the selection.
    w.dbg_xstgjfp2->contextActions()[1]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), header + first + second + third);
    EXPECT_TRUE(boxes.empty());

    EXPECT_EQ(w.commands->action(QStringLiteral("exportExcelAction"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
    EXPECT_EQ(w.commands->action(QStringLiteral("copySelectedAction"))->shortcut(), QKeySequence(QKeySequence::Copy));
    // A Qt action's shortcut fires only once the action is added to a widget, so the CSV export
    // must be among the window's actions.
    EXPECT_TRUE(w.actions().contains(w.commands->action(QStringLiteral("exportCsvAction"))));
}

// A NUL in a name (damaged data): the grid cut the name there while the CSV
// wrote the NUL byte and the workbook cut it again. It reads U+FFFD from the
// database on, in the grid, the files and on the clipboard alike.
TEST_F(ExportTest, ANulInANameReadsTheSameEverywhere)
{
    companies();
    // The length 10 keeps the NUL, which a plain C string would end at: 6 UTF-8 bytes for the
    // first two characters, 1 for the NUL, 3 for the last.
    vuq->answer("@LNK1", summaryRows({{"10000001", 1, 10, 1, 10, 9, std::string("江州\0市", 10)}}));
    TFm_Main& w = open();
    w.dtp_qssj->setDate(QDate(2004, 5, 10));
    w.SB_locate->click();
    ASSERT_EQ(gridRows(), 1);
    // U+FFFD, the Unicode replacement character, stands where the NUL was.
    const QString name = QStringLiteral("江州\uFFFD市");
    EXPECT_EQ(w.dbg_xstgjfp2->model()->displayText(0, 1).toStdString(), name.toStdString());

    answer = work.filePath(QStringLiteral("汇总.csv"));
    w.commands->action(QStringLiteral("exportCsvAction"))->trigger();
    const QByteArray csv = readAll(answer);
    EXPECT_TRUE(csv.contains(name.toUtf8()));
    // No raw NUL byte reaches the file.
    EXPECT_FALSE(csv.contains('\0'));
    w.commands->action(QStringLiteral("copyAllAction"))->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().contains(name));
    EXPECT_TRUE(boxes.empty());
}

// Names a spreadsheet would run as formulas, numbers with float noise, and
// amounts whose sums pass 1e13, where adding in row order loses the cent.
class ExactExportTest : public ExportTest {
protected:
    // Eight names, cycled across the twenty rows, so each appears in the first eight data rows.
    static QStringList names()
    {
        return {QStringLiteral("=HYPERLINK(\"http://example.invalid/x\",\"点我\")"),
                QStringLiteral("=1+1"),
                QStringLiteral("+86 特供"),
                QStringLiteral("-特价"),
                QStringLiteral("@SUM(A1)"),
                QStringLiteral("\t制表"),
                QStringLiteral("\r回车"),
                QStringLiteral("普通 = 名称")};
    }

    TFm_Main& queriedExact()
    {
        companies();
        std::vector<SummaryRow> rows;
        for (int i = 0; i < 20; ++i) {
            const std::string name = names()[i % names().size()].toStdString();
            // By the expected CSV, these fields land as quantity 1, amount, tax, price and net
            // amount; 0.1+0.2 is 0.30000000000000004 in binary and the price sits just under
            // 1427.55, both noise the grid rounds away.
            rows.push_back({QStringLiteral("%1").arg(10000001 + i).toStdString(), 1, 1234567890123.45,
                            i == 0 ? -0.5 : 0.1 + 0.2, 1427.5499999999997, 9876543210987.65, name});
        }
        vuq->answer("@LNK1", summaryRows(rows));
        TFm_Main& w = open();
        w.dtp_qssj->setDate(QDate(2004, 5, 10));
        w.SB_locate->click();
        EXPECT_EQ(gridRows(), 20);
        return w;
    }
};

// What the user sees is what the files hold: CSV numbers carry the grid's
// decimals, the workbook's totals are the footers to the cent, and text that
// a spreadsheet would run as a formula is neutralised in the CSV and on the
// clipboard (numbers are left alone).
TEST_F(ExactExportTest, FilesAndClipboardHoldWhatTheGridShows)
{
    TFm_Main& w = queriedExact();
    const QString amount = w.dbg_xstgjfp2->footerText(QStringLiteral("JE0000"));
    const QString net = w.dbg_xstgjfp2->footerText(QStringLiteral("BHSJE0"));
    // Twenty rows of 1234567890123.45 give 24691357802469.00, and twenty of 9876543210987.65 give
    // 197530864219753.00.
    EXPECT_EQ(amount, QStringLiteral("24691357802469.00"));
    EXPECT_EQ(net, QStringLiteral("197530864219753.00"));

    answer = work.filePath(QStringLiteral("汇总.csv"));
    w.commands->action(QStringLiteral("exportCsvAction"))->trigger();
    ASSERT_TRUE(boxes.empty());
    const QStringList csv = QString::fromUtf8(readAll(answer).mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_GE(csv.size(), 9);
    // The first eight data rows, one per name; names starting with =, +, -, @, a tab or a carriage
    // return get a leading apostrophe and are quoted, with inner quotes doubled, while the last
    // name, and the negative tax -0.50, stay as they are.
    EXPECT_EQ(lines(csv.mid(1, 8)),
              lines({
                  QStringLiteral("10000001,\"'=HYPERLINK(\"\"http://example.invalid/x\"\",\"\"点我\"\")\","
                                 "1427.550000,1,1234567890123.45,9876543210987.65,-0.50"),
                  QStringLiteral("10000002,\"'=1+1\",1427.550000,1,1234567890123.45,9876543210987.65,0.30"),
                  QStringLiteral("10000003,\"'+86 特供\",1427.550000,1,1234567890123.45,9876543210987.65,0.30"),
                  QStringLiteral("10000004,\"'-特价\",1427.550000,1,1234567890123.45,9876543210987.65,0.30"),
                  QStringLiteral("10000005,\"'@SUM(A1)\",1427.550000,1,1234567890123.45,9876543210987.65,0.30"),
                  QStringLiteral("10000006,\"'\t制表\",1427.550000,1,1234567890123.45,9876543210987.65,0.30"),
                  QStringLiteral("10000007,\"'\r回车\",1427.550000,1,1234567890123.45,9876543210987.65,0.30"),
                  QStringLiteral("10000008,普通 = 名称,1427.550000,1,1234567890123.45,9876543210987.65,0.30"),
              }));

    w.commands->action(QStringLiteral("copyAllAction"))->trigger();
    // On the clipboard the prefixed names are unquoted, and their tab or carriage return becomes a
    // space so the row keeps its columns and lines.
    const QStringList copied = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    ASSERT_GE(copied.size(), 9);
    EXPECT_EQ(lines(copied.mid(1, 8)),
              lines({
                  QStringLiteral("10000001\t'=HYPERLINK(\"http://example.invalid/x\",\"点我\")\t￥1,427.550000\t1\t"
                                 "￥1,234,567,890,123.45\t￥9,876,543,210,987.65\t-0.50"),
                  QStringLiteral("10000002\t'=1+1\t￥1,427.550000\t1\t￥1,234,567,890,123.45\t￥9,876,543,210,987.65\t0.30"),
                  QStringLiteral("10000003\t'+86 特供\t￥1,427.550000\t1\t￥1,234,567,890,123.45\t￥9,876,543,210,987.65\t0.30"),
                  QStringLiteral("10000004\t'-特价\t￥1,427.550000\t1\t￥1,234,567,890,123.45\t￥9,876,543,210,987.65\t0.30"),
                  QStringLiteral("10000005\t'@SUM(A1)\t￥1,427.550000\t1\t￥1,234,567,890,123.45\t￥9,876,543,210,987.65\t0.30"),
                  QStringLiteral("10000006\t' 制表\t￥1,427.550000\t1\t￥1,234,567,890,123.45\t￥9,876,543,210,987.65\t0.30"),
                  QStringLiteral("10000007\t' 回车\t￥1,427.550000\t1\t￥1,234,567,890,123.45\t￥9,876,543,210,987.65\t0.30"),
                  QStringLiteral("10000008\t普通 = 名称\t￥1,427.550000\t1\t￥1,234,567,890,123.45\t￥9,876,543,210,987.65\t0.30"),
              }));

    answer = work.filePath(QStringLiteral("汇总.xlsx"));
    w.commands->action(QStringLiteral("exportExcelAction"))->trigger();
    ASSERT_TRUE(boxes.empty());
    const QString xlsx2csv = QStandardPaths::findExecutable(QStringLiteral("xlsx2csv"));
    if (xlsx2csv.isEmpty())
        GTEST_SKIP() << "xlsx2csv is not installed to read the workbook back";
    QProcess reader;
    reader.start(xlsx2csv, {answer, QStringLiteral("--ignore-formats"), QStringLiteral("float")});
    ASSERT_TRUE(reader.waitForFinished(60000));
    const QStringList sheet =
        QString::fromUtf8(reader.readAllStandardOutput()).trimmed().remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    const QStringList totals = sheet.last().split(QLatin1Char(','));
    ASSERT_EQ(totals.size(), 7);
    QStringList stored;
    QStringList footers;
    for (int c = 3; c < 7; ++c) {
        // Each stored total is rounded to two decimals and compared with the footer text; trimming
        // removes the leading space the quantity footer's pattern writes.
        stored << QString::number(totals[c].toDouble(), 'f', 2);
        footers << w.dbg_xstgjfp2->footerText(w.dbg_xstgjfp2->model()->columns()[size_t(c)]->fieldName()).trimmed();
    }
    EXPECT_EQ(lines(stored), lines(footers));
}

} // namespace
