// The commands on the shown summary: the sales lines of a product, the
// comparison with the same days last year and the chart, each in a modal
// window over the plug-in's window, on the rows of the query the grid shows.

#include "OutputFixture.h"

#include "DrillDown.h"
#include "SummaryCommands.h"
#include "ModalWindow.h"
#include "SummaryChart.h"
#include "TableWindow.h"
#include "YearComparison.h"

#include "SalesStatements.h"

#include "app/FileDialog.h"
#include "grid/DataGrid.h"
#include "grid/GridFooter.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QHorizontalBarSeries>
#include <QSet>
#include <QValueAxis>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include <functional>

using namespace qelvan::test;
using qelvan::Cell;
using qelvan::ColumnType;
using qelvan::ResultSet;
using qelvan::app::FileDialogRequest;
namespace ui = qelvan::ui;
namespace sales = qelvan::sales;

namespace {

// Builds a result shaped like the sales-lines statement's answer. The columns are a date-time,
// then SL0000, then DJIA00 only when prices is set, then JE0000, SE0000 and BHSJE0. Each row's
// cells must follow that order. For example {date, 6.25, 625.5, -11.1, 636.6} is quantity 6.25,
// amount 625.5, tax -11.1 and net 636.6. The grid then shows the amounts in its own caption order.
ResultSet lineRows(std::initializer_list<std::vector<Cell>> rows, bool prices = false)
{
    ResultSet result;
    // The date column is named after the column the answered statement orders by. The unit-price
    // view's lines are keyed on "ORDER BY A.CKRQ00", the others on "ORDER BY A.YWRQ00".
    result.columns.push_back({prices ? "CKRQ00" : "YWRQ00", ColumnType::Text});
    result.columns.push_back({"SL0000", ColumnType::Float});
    if (prices)
        result.columns.push_back({"DJIA00", ColumnType::Float});
    // The amount columns always come last and in this fixed order, whatever the prices flag.
    for (const char* name : {"JE0000", "SE0000", "BHSJE0"})
        result.columns.push_back({name, ColumnType::Float});
    // Rows are copied as given. Nothing checks that a row has as many cells as there are columns.
    for (const auto& row : rows)
        result.rows.push_back(row);
    return result;
}

// Fixture over OutputFixture that lets the commands run without blocking. Every modal dialog and
// file dialog is routed through hooks. Dialogs are counted in modals and handed to onModal while
// they are open. File requests are recorded in requests and answered with whatever answer holds at
// the time of the call.
class AnalysisTest : public OutputFixture {
protected:
    // The hooks are installed after the base SetUp, so the window it prepares is the one each
    // dialog is checked against.
    void SetUp() override
    {
        OutputFixture::SetUp();
        // Each dialog a command opens lands here instead of being shown. The hook asserts that the
        // dialog's parent is the plug-in's window and its font family is 宋体 for every dialog, then
        // lets the test's onModal inspect and drive it.
        ui::setModalHook([this](QDialog& dialog) {
            ++modals;
            EXPECT_EQ(dialog.parentWidget(), window.get());
            EXPECT_EQ(dialog.font().family(), QStringLiteral("宋体"));
            if (onModal)
                onModal(dialog);
        });
        // The answer is read when the dialog is requested, not when the hook is set. A test
        // therefore assigns answer inside onModal just before the export or save it triggers.
        qelvan::app::setFileDialogHook([this](const FileDialogRequest& r) {
            requests.push_back(r);
            return answer;
        });
    }
    // Both lambdas capture this, so they are cleared before the base TearDown. Otherwise a later
    // test could call into a destroyed fixture.
    void TearDown() override
    {
        qelvan::app::setFileDialogHook({});
        ui::setModalHook({});
        OutputFixture::TearDown();
    }

    // Joins the display text of every column with '|'. This gives one string per row, comparable
    // to literals such as "10000001|甲烟|10|￥1,000.00".
    static QString rowText(qelvan::grid::DataGrid& grid, int row)
    {
        QStringList cells;
        for (int c = 0; c < grid.model()->columnCount(); ++c)
            cells << grid.model()->displayText(row, c);
        return cells.join(QLatin1Char('|'));
    }
    static QStringList rowsText(qelvan::grid::DataGrid& grid)
    {
        QStringList rows;
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            rows << rowText(grid, r);
        return rows;
    }
    // One footer text per column, empty where a column has no footer. Joined with ',' this gives
    // lines like ", 10.25,1000.50,…".
    static QStringList footerTexts(qelvan::grid::DataGrid& grid)
    {
        QStringList cells;
        for (int c = 0; c < grid.model()->columnCount(); ++c)
            cells << grid.model()->footerText(c);
        return cells;
    }
    // Column captions as the horizontal header shows them, in display order rather than the result
    // set's column order.
    static QStringList captions(qelvan::grid::DataGrid& grid)
    {
        QStringList list;
        for (int c = 0; c < grid.model()->columnCount(); ++c)
            list << grid.model()->headerData(c, Qt::Horizontal).toString();
        return list;
    }
    // An unopenable file reads as an empty array. A missing export then fails the comparison
    // instead of aborting the test.
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // rfind with position 0 tests only for the prefix "SELECT ". Any statement since index from
    // that writes or changes data fails, and the statement is printed.
    void expectOnlySelects(size_t from) const
    {
        for (const std::string& s : statementsSince(from))
            EXPECT_EQ(s.rfind("SELECT ", 0), 0u) << s;
    }

    // Test state: modals counts dialogs seen by the hook, onModal is the per-test handler, answer
    // is the file dialog's reply and requests records each file request.
    int modals = 0;
    std::function<void(QDialog&)> onModal;
    QString answer;
    std::vector<FileDialogRequest> requests;
};

// The lines are those of the shown query's company and days, not of the
// pickers changed since; double-click opens the row clicked. The window's
// rows sort, and export in the order they are shown.
TEST_F(AnalysisTest, SalesLinesOfTheProductForTheShownQuery)
{
    // The company picker and start date are changed after the query. The expected statement still
    // uses the shown company (135021020000, LNK1) and the shown days, 2004-05-10 to 2004-05-12.
    TFm_Main& w = queried();
    w.cob_gsmc->setCurrentIndex(1);
    w.dtp_qssj->setDate(QDate(2004, 4, 1));
    // The rules are reset so that only the company list and the lines answer. The single expected
    // statement then shows that the command made no lookup of the company by name.
    vuq->clearRules();
    companies();
    vuq->answer("ORDER BY A.YWRQ00", lineRows({
                                         {std::string("2004-05-10 09:15:00"), 6.25, 625.5, -11.1, 636.6},
                                         {std::string("2004-05-12 16:40:00"), 4.0, 375.0, -11.1, 386.1},
                                     }));
    w.dbg_xstgjfp2->view()->setCurrentIndex(w.dbg_xstgjfp2->model()->index(1, 0));   // 10000001 甲烟

    QStringList seen;
    // Collects the heading, captions, rows and footers, then clicks section 2 to sort by amount
    // with tax. It then exports to a path with no extension. The file is later read at answer +
    // ".csv", so the export adds the extension.
    onModal = [&](QDialog& dialog) {
        auto* lines = dynamic_cast<ui::TableWindow*>(&dialog);
        ASSERT_NE(lines, nullptr);
        EXPECT_EQ(lines->windowTitle(), QStringLiteral("商品销售明细"));
        seen << lines->heading->text();
        seen << captions(lines->grid()).join(QLatin1Char(','));
        seen << rowsText(lines->grid());
        seen << footerTexts(lines->grid()).join(QLatin1Char(','));
        // Sorted by amount, then exported as shown.
        emit lines->grid().view()->horizontalHeader()->sectionClicked(2);
        answer = work.filePath(QStringLiteral("明细"));
        lines->findChild<QAction*>(QStringLiteral("exportCsvAction"))->trigger();
    };
    // Statements are counted from here, so only those the command issues are compared.
    size_t from = vuq->statements.size();
    w.commands->action(QStringLiteral("drillDownAction"))->trigger();
    ASSERT_EQ(modals, 1);
    // The summary knows its company by code and link: no lookup by name again.
    EXPECT_EQ(statementsSince(from),
              (std::vector<std::string>{
                  sales::salesLinesStatement(QStringLiteral("135021020000"), QStringLiteral("LNK1"),
                                             QDate(2004, 5, 10), QDate(2004, 5, 12), QStringLiteral("10000001"))
                      .toStdString(),
              }));
    // The footer sums the lines. Quantity 6.25 + 4 = 10.25, amount 625.50 + 375.00 = 1000.50, net
    // 636.60 + 386.10 = 1022.70 and tax -11.10 twice = -22.20. The first column has no footer.
    EXPECT_EQ(lines(seen), lines({
                               "公司：甲　　日期：2004-05-10  至  2004-05-12　　商品：10000001 甲烟",
                               "日期时间,数量（条）,金额(含税),金额(不含税),税额",
                               "2004-05-10 09:15:00|6.25|￥625.50|￥636.60|-11.10",
                               "2004-05-12 16:40:00|4|￥375.00|￥386.10|-11.10",
                               ", 10.25,1000.50,1022.70,-22.20",
                           }));
    // The proposed name is company_product_start_end.csv, taken from the shown query rather than
    // the pickers.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].proposedName, QStringLiteral("甲_10000001_2004-05-10_2004-05-12.csv"));
    // The first three bytes of the file are left out of the comparison. The rows come ascending by
    // amount, 375.00 before 625.50, as the header click sorted them, with CRLF line ends.
    EXPECT_EQ(QString::fromUtf8(readAll(answer + QStringLiteral(".csv")).mid(3)),
              QStringLiteral("日期时间,数量（条）,金额(含税),金额(不含税),税额\r\n"
                             "2004-05-12 16:40:00,4,375.00,386.10,-11.10\r\n"
                             "2004-05-10 09:15:00,6.25,625.50,636.60,-11.10\r\n"));

    onModal = [&](QDialog& dialog) { seen = QStringList{dialog.findChild<QLabel*>(QStringLiteral("heading"))->text()}; };
    // The current row is still 1 (10000001). The double-click on row 2 opens the lines of 10000003
    // instead, so the clicked index decides the product.
    emit w.dbg_xstgjfp2->view()->doubleClicked(w.dbg_xstgjfp2->model()->index(2, 3));
    ASSERT_EQ(modals, 2);
    EXPECT_EQ(seen, QStringList{"公司：甲　　日期：2004-05-10  至  2004-05-12　　商品：10000003 丙烟"});
    EXPECT_TRUE(boxes.empty());
    // Checks from statement 0, so the query that built the window issued only SELECTs too.
    expectOnlySelects(0);
}

// The lines' dates are in the short date format of the heading above them
// (and of the window's status bar), not in the database's own.
TEST_F(AnalysisTest, SalesLinesShowTheirDatesAsTheHeadingDoes)
{
    // Set before the window is queried, so the heading and the lines both render 2004/5/10 rather
    // than the database's 2004-05-10.
    settings.shortDateFormat = QStringLiteral("yyyy/M/d");
    TFm_Main& w = queried();
    vuq->clearRules();
    companies();
    vuq->answer("ORDER BY A.YWRQ00", lineRows({
                                         {std::string("2004-05-10 09:15:00"), 6.25, 625.5, -11.1, 636.6},
                                         {std::string("2004-05-12 16:40:00"), 4.0, 375.0, -11.1, 386.1},
                                     }));
    w.dbg_xstgjfp2->view()->setCurrentIndex(w.dbg_xstgjfp2->model()->index(1, 0));
    QString heading;
    QStringList dates;
    onModal = [&](QDialog& dialog) {
        heading = dialog.findChild<QLabel*>(QStringLiteral("heading"))->text();
        // Section 0 of each '|'-joined row is its date cell.
        for (const QString& row : rowsText(dynamic_cast<ui::TableWindow&>(dialog).grid()))
            dates << row.section(QLatin1Char('|'), 0, 0);
    };
    w.commands->action(QStringLiteral("drillDownAction"))->trigger();
    // The heading's parts are separated by two ideographic spaces. Section 1 is the date range.
    EXPECT_EQ(heading.section(QStringLiteral("　　"), 1, 1), QStringLiteral("日期：2004/5/10  至  2004/5/12"));
    EXPECT_EQ(dates, (QStringList{QStringLiteral("2004/5/10 09:15:00"), QStringLiteral("2004/5/12 16:40:00")}));
}

// The unit-price view has a price per line; the amounts come derived, so a
// line shown to the cent can be half a cent off: three lines of ￥1.005 show
// ￥1.01 each while the product's row shows ￥3.02. A last line 尾差 takes up
// the difference in each amount; it stays last when the lines are sorted,
// and the copy and the files carry it as shown.
TEST_F(AnalysisTest, SalesLinesOfTheUnitPriceViewShowItsPriceAndAddUpToTheRow)
{
    // A second company on link LNK2. Its lines carry a unit price and are dated by CKRQ00.
    companies("LNK2", "135021030000");
    // Each line is 1 carton at 0.858974, amount 1.005, tax 0.146 and net 0.859. These display as
    // 1.01, 0.15 and 0.86, so three lines add up to 3.03, 0.45 and 2.58 on screen. The product row
    // below, 3.015, 0.438 and 2.577, shows 3.02, 0.44 and 2.58. 尾差 is therefore -0.01, -0.01 and
    // 0.00.
    vuq->answer("ORDER BY A.CKRQ00", lineRows({
                                         {std::string("2004-05-10 10:00:00"), 1.0, 0.858974, 1.005, 0.146, 0.859},
                                         {std::string("2004-05-11 10:00:00"), 1.0, 0.858974, 1.005, 0.146, 0.859},
                                         {std::string("2004-05-12 10:00:00"), 1.0, 0.858974, 1.005, 0.146, 0.859},
                                     },
                                              true));
    vuq->answer("@LNK2", summaryRows({{"10000001", 3, 3.015, 0.438, 1.005, 2.577, "甲烟"}}));
    TFm_Main& w = open();
    w.SB_locate->click();
    QStringList seen;
    QString copied;
    onModal = [&](QDialog& dialog) {
        auto& lines = dynamic_cast<ui::TableWindow&>(dialog);
        seen << captions(lines.grid()).join(QLatin1Char(','));
        seen << rowsText(lines.grid());
        seen << footerTexts(lines.grid()).join(QLatin1Char(','));
        // The 尾差 line stays last while sorting. After sorting by amount and then by date twice
        // (ascending, then descending), the last row is still 尾差.
        emit lines.grid().view()->horizontalHeader()->sectionClicked(3);   // amount
        emit lines.grid().view()->horizontalHeader()->sectionClicked(0);   // date, ascending
        emit lines.grid().view()->horizontalHeader()->sectionClicked(0);   // descending
        seen << rowsText(lines.grid()).last();
        // The clipboard copy is tab-separated with newline endings. With dates descending, the
        // 2004-05-10 line is the last real line, followed by 尾差.
        lines.grid().copyAllRows();
        copied = QApplication::clipboard()->text();
        // This answer already ends in .csv and the file is read at that exact path, so the
        // extension is not added twice.
        answer = work.filePath(QStringLiteral("明细.csv"));
        lines.findChild<QAction*>(QStringLiteral("exportCsvAction"))->trigger();
    };
    w.commands->action(QStringLiteral("drillDownAction"))->trigger();
    EXPECT_EQ(modals, 1);
    // The lines statement filters on the product code of the selected row.
    EXPECT_TRUE(vuq->statements.back().find("A.SPDM00='10000001'") != std::string::npos);
    EXPECT_EQ(lines(seen), lines({
                               "日期时间,数量（条）,单价(不含税),金额(含税),金额(不含税),税额",
                               "2004-05-10 10:00:00|1|￥0.858974|￥1.01|￥0.86|0.15",
                               "2004-05-11 10:00:00|1|￥0.858974|￥1.01|￥0.86|0.15",
                               "2004-05-12 10:00:00|1|￥0.858974|￥1.01|￥0.86|0.15",
                               "尾差|||-￥0.01|￥0.00|-0.01",
                               ", 3.00,,3.02,2.58,0.44",
                               "尾差|||-￥0.01|￥0.00|-0.01",
                           }));
    EXPECT_TRUE(copied.endsWith(QStringLiteral("2004-05-10 10:00:00\t1\t￥0.858974\t￥1.01\t￥0.86\t0.15\n"
                                               "尾差\t\t\t-￥0.01\t￥0.00\t-0.01\n")))
        << copied.toStdString();
    EXPECT_TRUE(QString::fromUtf8(readAll(answer))
                    .endsWith(QStringLiteral("2004-05-10 10:00:00,1,0.858974,1.01,0.86,0.15\r\n"
                                             "尾差,,,-0.01,0.00,-0.01\r\n")))
        << readAll(answer).toStdString();
    EXPECT_TRUE(boxes.empty());
}

// Moved back a year, 29 February is the 28th. Products of either period are
// listed; the percent is empty where last year had nothing; the footers
// hold the totals, and the percent columns' totals are those of the totals.
TEST_F(AnalysisTest, ComparisonWithTheSameDaysLastYear)
{
    companies();
    // Keyed on the last-year date. 10000003 had no sales then and has an empty price cell, and
    // 10000004 sold only last year.
    vuq->answer("2003-02-28", summaryRows({
                                  {"10000001", 8, 800, 0, 100.0, 800, "甲烟"},
                                  {"10000004", 5, 250, 0, 50.0, 250, "丁烟"},
                                  {"10000003", 0, 0, 0, Cell(), 0, "丙烟"},
                              }));
    vuq->answer("@LNK1", summaryRows({
                             {"10000002", 4, 117, 17, 29.25, 100, "乙烟"},
                             {"10000001", 10, 1000, 0, 100.0, 1000, "甲烟"},
                             {"10000003", 2, 30, 0, 15.0, 30, "丙烟"},
                         }));
    TFm_Main& w = open();
    // 2004-02-29 as both start and end, so last year's period becomes 2003-02-28 to 2003-02-28.
    w.dtp_qssj->setDate(QDate(2004, 2, 29));
    w.dtp_zzsj->setDate(QDate(2004, 2, 29));
    w.SB_locate->click();
    w.dtp_zzsj->setDate(QDate(2004, 3, 31));   // not queried: the comparison keeps to the shown days

    QStringList seen;
    onModal = [&](QDialog& dialog) {
        auto& comparison = dynamic_cast<ui::TableWindow&>(dialog);
        EXPECT_EQ(comparison.windowTitle(), QStringLiteral("与上年同期比较"));
        seen << comparison.heading->text();
        seen << captions(comparison.grid()).join(QLatin1Char(','));
        seen << rowsText(comparison.grid());
        seen << footerTexts(comparison.grid()).join(QLatin1Char(','));
        answer = work.filePath(QStringLiteral("比较.xlsx"));
        comparison.findChild<QAction*>(QStringLiteral("exportExcelAction"))->trigger();
    };
    // This year's figures come from the grid, so the one statement expected is last year's
    // summary.
    const size_t from = vuq->statements.size();
    w.commands->action(QStringLiteral("yearComparisonAction"))->trigger();
    ASSERT_EQ(modals, 1);
    const QString code = QStringLiteral("135021020000"), link = QStringLiteral("LNK1");
    // This period is the rows on screen; only last year is queried.
    EXPECT_EQ(statementsSince(from),
              (std::vector<std::string>{
                  sales::summaryStatement(code, link, QDate(2003, 2, 28), QDate(2003, 2, 28)).toStdString(),
              }));
    // Totals: this year 10+4+2 = 16 and 1147, last year 8+5+0 = 13 and 1050. The changes are +3
    // (3/13 = +23.08%) and +97 (97/1050 = +9.24%). 10000001 is +2/8 = +25.00%. Products with
    // nothing last year get no percent. Rows are in code order.
    EXPECT_EQ(lines(seen),
              lines({
                  "公司：甲　　本期 2004-02-29  至  2004-02-29，上年同期 2003-02-28  至  2003-02-28\n"
                  "合计：数量增减 +23.08%　　金额增减 +9.24%",
                  "商品代码,商品名称,本期数量,本期金额(含税),上年同期数量,上年同期金额(含税),数量增减,金额增减,"
                  "数量增减%,金额增减%",
                  "10000001|甲烟|10|￥1,000.00|8|￥800.00|+2|+￥200.00|+25.00%|+25.00%",
                  "10000002|乙烟|4|￥117.00|0|￥0.00|+4|+￥117.00||",
                  "10000003|丙烟|2|￥30.00|0|￥0.00|+2|+￥30.00||",
                  "10000004|丁烟|0|￥0.00|5|￥250.00|-5|-￥250.00|-100.00%|-100.00%",
                  ",, 16.00,1147.00, 13.00,1050.00,+3.00,+97.00,,",
              }));

    // The workbook is read back with the external xlsx2csv tool. The check is skipped where that
    // tool is not installed.
    const QString xlsx2csv = QStandardPaths::findExecutable(QStringLiteral("xlsx2csv"));
    if (xlsx2csv.isEmpty())
        GTEST_SKIP() << "xlsx2csv is not installed to read the workbook back";
    QProcess reader;
    reader.start(xlsx2csv, {answer});
    // Waits up to 60 seconds for the converter.
    ASSERT_TRUE(reader.waitForFinished(60000));
    const QStringList sheet =
        QString::fromUtf8(reader.readAllStandardOutput()).trimmed().remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    // Seven lines: a title line, the captions, four products and a 合计 row. The 合计 row ends with
    // the percents of the totals.
    ASSERT_EQ(sheet.size(), 7);
    EXPECT_TRUE(sheet[0].startsWith(QStringLiteral("与上年同期比较  甲  本期 2004-02-29  至  2004-02-29，上年同期")))
        << sheet[0].toStdString();
    EXPECT_TRUE(sheet[6].startsWith(QStringLiteral("合计,"))) << sheet[6].toStdString();
    EXPECT_TRUE(sheet[6].endsWith(QStringLiteral(",+23.08%,+9.24%"))) << sheet[6].toStdString();
}

// Nothing shown: the commands say so and open nothing (the comparison
// opened an empty window). The comparison needs a query, but not rows: the
// same days last year may have had sales, and then it opens.
TEST_F(AnalysisTest, WithoutRowsTheCommandsSaySo)
{
    companies();
    vuq->answer("@LNK1", summaryRows({}));
    TFm_Main& w = open();
    // Each command has a message for before any query and one for after a query without rows. Only
    // the comparison distinguishes the two.
    const struct {
        const char* name;
        QAction* action;
        const char* before;
        const char* withoutRows;
    } cases[] = {
        {"明细", w.commands->action(QStringLiteral("drillDownAction")), "无记录可供查看明细！", "无记录可供查看明细！"},
        {"图表", w.commands->action(QStringLiteral("summaryChartAction")), "无记录可供制图！", "无记录可供制图！"},
        {"比较", w.commands->action(QStringLiteral("yearComparisonAction")), "请先查询！", "无记录可供比较！"},
    };
    // The first pass runs with no query. The second pass clicks SB_locate once, before its inner
    // loop, so every case there sees an empty result.
    for (const char* state : {"before any query", "a query without rows"}) {
        if (QLatin1String(state) != QLatin1String("before any query"))
            w.SB_locate->click();
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << state << ", " << c.name);
            // Reset per case, so each case must raise exactly one Information box and open no
            // dialog.
            boxes.clear();
            modals = 0;
            c.action->trigger();
            const char* expected = QLatin1String(state) == QLatin1String("before any query") ? c.before : c.withoutRows;
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, QString::fromUtf8(expected));
            EXPECT_EQ(boxes[0].icon, qelvan::app::MessageIcon::Information);
            EXPECT_EQ(modals, 0);
        }
    }
    // The query stays empty while the same days last year (2003-05-12) had a sale. The comparison
    // then opens its window with no box.
    vuq->clearRules();
    companies();
    vuq->answer("2003-05-12", summaryRows({{"10000001", 8, 800, 0, 100.0, 800, "甲烟"}}));
    vuq->answer("@LNK1", summaryRows({}));
    boxes.clear();
    modals = 0;
    w.commands->action(QStringLiteral("yearComparisonAction"))->trigger();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(modals, 1);
}

// The chart: bars largest first (drawn bottom up), shares in the labels;
// saved as a PNG of the picture shown, all at once, or not at all.
TEST_F(AnalysisTest, ChartOfTheShownRowsSavedAsPicture)
{
    TFm_Main& w = queried();
    // A directory named taken.png, so that saving the chart to that path must fail.
    ASSERT_TRUE(QDir(work.path()).mkdir(QStringLiteral("taken.png")));
    QStringList categories;
    QList<double> values;
    QStringList amounts;
    QSize shown;
    QString title, axisTitle;
    // Reads the chart's categories, bar values, title and axis title, and records the view's size.
    // It then saves twice: first to "图表", which gets .png added, then onto the taken.png
    // directory.
    onModal = [&](QDialog& dialog) {
        auto& chart = dynamic_cast<ui::ChartWindow&>(dialog);
        amounts = chart.amountLabels();
        // The first series must be a horizontal bar series. Its first bar set holds one value per
        // product, bottom up.
        auto* series = qobject_cast<QHorizontalBarSeries*>(chart.chart->series().value(0));
        ASSERT_NE(series, nullptr);
        for (QAbstractAxis* axis : chart.chart->axes(Qt::Vertical))
            if (auto* names = qobject_cast<QBarCategoryAxis*>(axis))
                categories = names->categories();
        for (int i = 0; i < series->barSets().value(0)->count(); ++i)
            values << series->barSets().value(0)->at(i);
        // Recorded so the saved picture can be compared with the shown size.
        shown = chart.view->size();
        title = chart.chart->title();
        axisTitle = chart.chart->axes(Qt::Horizontal).value(0)->titleText();

        answer = work.filePath(QStringLiteral("图表"));
        chart.saveButton->click();
        answer = work.filePath(QStringLiteral("taken.png"));
        chart.saveButton->click();
    };
    w.commands->action(QStringLiteral("summaryChartAction"))->trigger();
    ASSERT_EQ(modals, 1);
    // Amounts 117, 1000.5 and a return of -20: shares of the whole would
    // add up to more than it, so there are none, and the chart says why.
    EXPECT_EQ(categories, (QStringList{"丙烟", "乙烟", "甲烟"}));
    EXPECT_EQ(axisTitle, QStringLiteral("金额(含税)（元）　　有商品退货多于销售（金额为负），不显示占比"));
    EXPECT_EQ(title, QStringLiteral("3 种商品的金额(含税)　甲　2004-05-10  至  2004-05-12"));
    EXPECT_EQ(values, (QList<double>{-20, 117, 1000.5}));
    EXPECT_EQ(amounts, (QStringList{"￥1,000.50", "￥117.00", "-￥20.00"}));   // top down, as the grid writes them

    // Both saves asked for a name. The first proposed company_图表_start_end.png.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].proposedName, QStringLiteral("甲_图表_2004-05-10_2004-05-12.png"));
    const QImage picture(work.filePath(QStringLiteral("图表.png")));
    EXPECT_EQ(picture.size(), shown);
    // The failed save raises one Error box naming the path, and the directory is left as it was.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, qelvan::app::MessageIcon::Error);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("taken.png"))) << boxes[0].text.toStdString();
    EXPECT_TRUE(QFileInfo(work.filePath(QStringLiteral("taken.png"))).isDir());
}

// Each bar is on its own category even where names are the same (the
// axis merges equal ones while every amount is still drawn); ticks of a
// zero total read differently; a name of 200,000 characters reaches the
// chart library cut short (it froze shortening it) and the window paints.
TEST_F(AnalysisTest, ChartOfEqualNamesZeroTotalsAndLongNames)
{
    // 200,000 copies of 长. The expected category keeps 30 of them plus "…" and the share.
    const std::string longName = QString(200000, QChar(u'长')).toStdString();
    // Categories run bottom up. Equal names get the code in parentheses. The four shares of 550
    // add to 100.0% as 9.1 + 18.2 + 36.3 + 36.4, so the two 200s get different roundings. A zero
    // total shows no share.
    const struct {
        const char* name;
        std::vector<SummaryRow> rows;
        QStringList categories;   // bottom up
        QList<double> values;
        const char* title;
    } cases[] = {
        {"equal names",
         {{"P1", 1, 200, 0, 200.0, 200, "中华"},
          {"P2", 1, 200, 0, 200.0, 200, "中华"},
          {"P3", 1, 100, 0, 100.0, 100, "红塔山"},
          {"P4", 1, 50, 0, 50.0, 50, "云烟"}},
         {"云烟  9.1%", "红塔山  18.2%", "中华（P2）  36.3%", "中华（P1）  36.4%"},
         {50, 100, 200, 200},
         "4 种商品的金额(含税)"},
        {"a zero total",
         {{"P1", 1, 0, 0, 0.0, 0, "甲烟"}, {"P2", 1, 0, 0, 0.0, 0, "乙烟"}},
         {"乙烟", "甲烟"},
         {0, 0},
         "2 种商品的金额(含税)"},
        {"a long name",
         {{"P1", 1, 10, 0, 10.0, 10, longName}},
         {QString(30, QChar(u'长')) + QStringLiteral("…  100.0%")},
         {10},
         "1 种商品的金额(含税)"},
    };
    // The rules are reset and the window's query is run again for each case. The window is opened
    // only once, so three charts come from one window.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vuq->clearRules();
        companies();
        vuq->answer("@LNK1", summaryRows(c.rows));
        if (!window)
            open();
        window->SB_locate->click();
        QStringList categories;
        QList<double> values;
        QString title;
        QStringList ticks;
        onModal = [&](QDialog& dialog) {
            auto& chart = dynamic_cast<ui::ChartWindow&>(dialog);
            title = chart.chart->title();
            for (QAbstractAxis* axis : chart.chart->axes(Qt::Vertical))
                if (auto* names = qobject_cast<QBarCategoryAxis*>(axis))
                    categories = names->categories();
            QBarSet* set = qobject_cast<QHorizontalBarSeries*>(chart.chart->series().value(0))->barSets().value(0);
            for (int i = 0; i < set->count(); ++i)
                values << set->at(i);
            auto* axis = qobject_cast<QValueAxis*>(chart.chart->axes(Qt::Horizontal).value(0));
            // The apostrophes are removed from the axis's label format before it is passed to
            // asprintf.
            const QByteArray format = axis->labelFormat().remove(QLatin1Char('\'')).toLatin1();
            // Tick values are spaced evenly from min to max. For example, min 0, max 10 and 3
            // ticks give 0, 5 and 10.
            for (int i = 0; i < axis->tickCount(); ++i)
                ticks << QString::asprintf(format.constData(),
                                           axis->min() + i * (axis->max() - axis->min()) / (axis->tickCount() - 1));
            // The window must paint a non-empty picture, even with the long name.
            EXPECT_FALSE(chart.picture().isEmpty());
        };
        window->commands->action(QStringLiteral("summaryChartAction"))->trigger();
        EXPECT_EQ(categories, c.categories);
        EXPECT_EQ(values, c.values);
        EXPECT_TRUE(title.startsWith(QString::fromUtf8(c.title))) << title.toStdString();
        // No two tick labels may read the same. In particular the zero-total axis must not repeat
        // one value.
        EXPECT_EQ(QSet<QString>(ticks.begin(), ticks.end()).size(), ticks.size()) << ticks.join(u' ').toStdString();
        EXPECT_GE(ticks.size(), 2);
    }
    EXPECT_EQ(modals, 3);
    EXPECT_TRUE(boxes.empty());
}

// The commands are in the grid's menu and on the window's keys; Enter still
// runs the query, also from the rows, and opens nothing.
TEST_F(AnalysisTest, MenuAndKeysAndEnterStaysWithTheQuery)
{
    // The grid's menu lists the copy and export actions and then the three commands, each with its
    // shortcut.
    TFm_Main& w = queried();
    QStringList menu;
    for (QAction* action : w.dbg_xstgjfp2->contextActions())
        menu << action->text() + QLatin1Char(' ') + action->shortcut().toString();
    EXPECT_EQ(lines(menu), lines({"复制选中行 Ctrl+C", "复制全部行 Ctrl+Shift+C", "导出到Excel... Ctrl+E", "导出到CSV... Ctrl+Shift+E",
                                  "明细... Ctrl+D", "与上年同期比较... Ctrl+Y", "图表... Ctrl+T"}));
    // The commands are also actions of the window itself, so their keys work wherever the focus
    // is.
    for (QAction* action : {w.commands->action(QStringLiteral("drillDownAction")), w.commands->action(QStringLiteral("yearComparisonAction")), w.commands->action(QStringLiteral("summaryChartAction"))})
        EXPECT_TRUE(w.actions().contains(action)) << action->text().toStdString();

    const size_t from = vuq->statements.size();
    // Return is sent first to the grid's view and then to the window. Each press runs the summary
    // query once and opens no dialog.
    for (QWidget* target : {static_cast<QWidget*>(w.dbg_xstgjfp2->view()), static_cast<QWidget*>(&w)}) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
    }
    EXPECT_EQ(statementsSince(from).size(), 2u);   // the summary, twice
    EXPECT_EQ(modals, 0);
}

} // namespace
