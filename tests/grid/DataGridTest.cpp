/*
 * Tests DataGrid against the fixture's source and query: each test builds the grid from the sales
 * columns, binds it to the source and shows it, while QAbstractItemModelTester checks every model
 * change and stops the test at the first broken rule. The tests cover how columns are named and
 * sized, header sorting, how the grid's current row and the query's record follow each other,
 * copying to the clipboard, and the footer row of totals. The footer checks read what the footer
 * actually draws, through a TextRecorder, rather than only what footerText returns.
 */
#include "GridFixture.h"

#include "grid/DataGrid.h"
#include "grid/GridFooter.h"
#include "grid/GridModel.h"

#include "../TextRecorder.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

using namespace gridtest;
using qelvan::grid::DataGrid;
using qelvan::grid::GridColumn;

namespace {

class DataGridTest : public SalesFixture {
protected:
    // tester must stay declared after grid, because members are built in declaration order and
    // grid.model() has to exist by then.
    DataGridTest() : tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal)
    {
        // Column object names are this name plus the field name, as in "dbg_xstgjfp2SL0000" in the
        // first test.
        grid.setObjectName(QStringLiteral("dbg_xstgjfp2"));
        for (const auto& spec : salesColumns())
            grid.addColumn(spec);
        // SL0000 is the quantity field in column 3, whose values repeat (3 for A and C); the
        // query-following test expects the grid to land on the first shown row that has the query
        // row's value.
        grid.setKeyFieldName(QStringLiteral("SL0000"));
        grid.setDataSource(&source);
        grid.resize(780, 300);
        grid.show();
    }

    // sectionViewportPosition allows for scrolling and moved sections, so the click lands
    // mid-section wherever the section is drawn.
    void clickHeader(int section)
    {
        QHeaderView* header = grid.view()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    // Cells in column order: code, name, unit price, quantity, amount with tax, amount without
    // tax, tax. The amounts with tax sum to 12 (the JE0000 footer "12.00"), and the quantities sum
    // to 14.
    std::vector<std::vector<Cell>> fourProducts()
    {
        return {
            {txt("A"), txt("a"), num(1), num(3), num(1.5), num(1), num(0.25)},
            {txt("B"), txt("b"), num(2), num(7), num(2.5), num(2), num(0.5)},
            {txt("C"), txt("c"), num(3), num(3), num(3.5), num(3), num(0.75)},
            {txt("D"), txt("d"), num(4), num(1), num(4.5), num(4), num(1)},
        };
    }

    DataGrid grid;
    QAbstractItemModelTester tester;
};

TEST_F(DataGridTest, ColumnsAreNamedAndFoundByName)
{
    auto* column = grid.findChild<GridColumn*>(QStringLiteral("dbg_xstgjfp2SL0000"));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->fieldName(), QStringLiteral("SL0000"));
    EXPECT_EQ(grid.column(QStringLiteral("BHSJE0")), grid.findChild<GridColumn*>(QStringLiteral("dbg_xstgjfp2BHSJE0")));
    EXPECT_EQ(grid.view()->model()->rowCount(), 0);
}

// The sections fill the visible width exactly and share it as the declared
// widths do, at any grid width.
TEST_F(DataGridTest, ColumnsStretchToTheGridWidthInProportion)
{
    // These sum to 778; each section must come within a pixel of its share, for example 91*389/778
    // = 45.5 if the viewport were 389 wide, while all sections together fill the width exactly.
    const int declared[] = {91, 112, 126, 101, 125, 112, 111};
    const int total = 778;
    for (int width : {780, 300, 1200}) {
        SCOPED_TRACE(width);
        grid.resize(width, 200);
        // Lets the resize reach the view and its header before they are measured.
        QApplication::processEvents();
        const QHeaderView* header = grid.view()->horizontalHeader();
        const int available = grid.view()->viewport()->width();
        int sum = 0;
        for (int c = 0; c < 7; ++c) {
            EXPECT_NEAR(header->sectionSize(c), double(declared[c]) * available / total, 1.0);
            sum += header->sectionSize(c);
        }
        EXPECT_EQ(sum, available);
    }
}

TEST_F(DataGridTest, HeaderClicksSortAndReverseWithoutTouchingFooters)
{
    open(fourProducts());
    const QString footer = grid.footerText(QStringLiteral("dbg_xstgjfp2JE0000"));
    EXPECT_EQ(footer, QStringLiteral("12.00"));

    // Quantities 3,7,3,1 sorted ascending give D,A,C,B; A and C tie and keep source order.
    // Descending gives B,A,C,D, still with A before C, so the second click is not a plain
    // reversal.
    clickHeader(3);
    EXPECT_EQ(grid.rowOrder(), (std::vector<int>{3, 0, 2, 1}));
    clickHeader(3);
    EXPECT_EQ(grid.rowOrder(), (std::vector<int>{1, 0, 2, 3}));
    EXPECT_EQ(grid.view()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    clickHeader(4);
    // Amounts 1.5 to 4.5 already rise, so sorting by column 4 restores source order; the totals do
    // not depend on order.
    EXPECT_EQ(grid.rowOrder(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(grid.footerText(QStringLiteral("dbg_xstgjfp2JE0000")), footer);
    EXPECT_EQ(grid.footerText(QStringLiteral("dbg_xstgjfp2SL0000")), QStringLiteral(" 14.00"));
}

// A walk over the query to its end (as a report does) leaves the query on
// its last row and the grid on the first row sharing that row's quantity.
TEST_F(DataGridTest, FollowsAQueryWalkedElsewhere)
{
    open(fourProducts());
    EXPECT_EQ(grid.currentRow(), 0);
    clickHeader(0);
    clickHeader(0); // D C B A
    for (query.first(); !query.eof(); query.next()) {
        EXPECT_EQ(grid.model()->index(grid.currentRow(), 3).data(qelvan::grid::GridModel::ValueRole).toDouble(),
                  query.asFloat(QStringLiteral("SL0000")));
    }
    // The walk ends on record 3, D, which the descending sort shows in row 0.
    EXPECT_EQ(query.recNo(), 3);
    EXPECT_EQ(grid.currentRow(), 0);

    query.moveTo(0); // quantity 3: rows C and A, C shown first
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(query.recNo(), 0);
}

TEST_F(DataGridTest, SelectingARowMovesTheQuery)
{
    open(fourProducts());
    // Row 2 then shows C, the third source record; recNo counts from 0.
    clickHeader(3); // D A C B
    grid.view()->selectRow(2);
    EXPECT_EQ(query.recNo(), 2);
    EXPECT_EQ(grid.currentRow(), 2);
}

TEST_F(DataGridTest, CopiesSelectedOrAllRowsWithTheHeader)
{
    open(fourProducts());
    // Copied rows are tab-separated and show cells as the columns format them, for example the
    // price with six decimals and a currency sign.
    const QString header = QStringLiteral("商品代码\t商品名称\t单价\t数量（条）\t金额(含税)\t金额(不含税)\t税额\n");
    const QString rowA = QStringLiteral("A\ta\t￥1.000000\t3\t￥1.50\t￥1.00\t0.25\n");
    const QString rowC = QStringLiteral("C\tc\t￥3.000000\t3\t￥3.50\t￥3.00\t0.75\n");

    grid.view()->setFocus();
    grid.view()->selectRow(2);
    // Row 0 is added to row 2's selection; the copy lists A before C even though C was selected
    // first.
    grid.view()->selectionModel()->select(grid.model()->index(0, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(grid.view(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), header + rowA + rowC);

    QAction exportAction(QStringLiteral("导出"));
    grid.addContextAction(&exportAction);
    const QList<QAction*> actions = grid.contextActions();
    // The two copy actions come first and the added action follows them; action 1 copies all rows,
    // so the header plus four rows give five newlines.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions.last(), &exportAction);
    actions.at(1)->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().count(u'\n'), 5);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(header + rowA));

    // The menu shows the key of each copy, and the grid answers both keys.
    EXPECT_EQ(actions.at(0)->shortcut(), QKeySequence(QKeySequence::Copy));
    EXPECT_EQ(actions.at(1)->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    // Cleared so that the count below comes from the Ctrl+Shift+C press alone.
    QApplication::clipboard()->clear();
    QTest::keyClick(grid.view(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text().count(u'\n'), 5);
}

TEST_F(DataGridTest, FooterRowShowsTheFooterTexts)
{
    open(fourProducts());
    QApplication::processEvents();
    EXPECT_GT(grid.footer()->height(), 0);
    EXPECT_EQ(grid.footer()->geometry().top(), grid.view()->geometry().bottom() + 1);
    query.close();
    // footerText also takes a bare field name, as the JE0000 lookups elsewhere show; with the
    // query closed, every footer is empty.
    EXPECT_EQ(grid.footerText(QStringLiteral("SE0000")), QString());
    EXPECT_EQ(grid.footerText(QStringLiteral("SPDM00")), QString());
}

// In a window too narrow for a total, the footer never shows a different
// number: the total shrinks to fit its cell, or where even that is too much
// the cell shows "###" and its tooltip the whole total.
TEST_F(DataGridTest, FooterTotalsAreNeverCut)
{
    // One row whose amount total, "1000000000012.00", has 16 characters and cannot fit at full
    // size in a narrow cell.
    open({{txt("A"), txt("a"), num(1), num(1), num(1000000000012.0), num(4), num(0.25)}});
    const auto drawn = [this](int width) {
        grid.resize(width, 300);
        QApplication::processEvents();
        // Records each text run the footer draws, with its text, position and width.
        qelvan::test::TextRecorder device(grid.footer()->logicalDpiY());
        grid.footer()->render(&device);
        QStringList texts;
        for (const auto& run : device.runs)
            texts << run.text;
        return std::make_pair(texts, device.runs);
    };
    const int amount = grid.model()->columnIndex(QStringLiteral("JE0000"));
    for (const int width : {780, 420, 200}) {
        SCOPED_TRACE(width);
        const auto [texts, runs] = drawn(width);
        const QString footer = grid.footerText(QStringLiteral("JE0000"));
        ASSERT_EQ(footer, QStringLiteral("1000000000012.00"));
        const int room = grid.view()->horizontalHeader()->sectionSize(amount) - 6;
        bool seen = false;
        for (const auto& run : runs) {
            // Skips runs from other cells. seen requires that, at each width, the whole total or
            // an all-'#' run was drawn, so a cut or altered total fails.
            if (run.text != footer && run.text != QString(run.text.size(), QLatin1Char('#')))
                continue;
            seen = true;
            // The run must fit within the section width less 6, with one pixel of slack.
            EXPECT_LE(run.width, room + 1) << run.text.toStdString();
        }
        EXPECT_TRUE(seen) << texts.join(QLatin1Char('|')).toStdString();
    }
    // At the narrowest the total cannot be read in the cell: the tooltip has it.
    const QHeaderView* header = grid.view()->horizontalHeader();
    // Maps the amount section's left edge from the viewport into the grid and then into footer
    // coordinates, and adds half the section width to land mid-cell.
    const QPoint inCell(grid.view()->viewport()->mapTo(&grid, QPoint(header->sectionViewportPosition(amount), 0)).x()
                            - grid.footer()->x() + header->sectionSize(amount) / 2,
                        grid.footer()->height() / 2);
    EXPECT_EQ(grid.footer()->toolTipAt(inCell), QStringLiteral("1000000000012.00"));
}

// The footer row says what it is: 合计 in the first column shown, where that
// column has no total of its own. The footer texts Print reads stay numbers.
TEST_F(DataGridTest, FooterRowIsLabelled)
{
    open(fourProducts());
    grid.resize(780, 300);
    QApplication::processEvents();
    QHeaderView* header = grid.view()->horizontalHeader();
    // Finds the drawn 合计 run, maps its start from footer to viewport coordinates through the grid,
    // and returns the column one pixel inside it; it returns -1 if no label is drawn.
    const auto labelColumn = [&]() -> int {
        qelvan::test::TextRecorder device(grid.footer()->logicalDpiY());
        grid.footer()->render(&device);
        for (const auto& run : device.runs) {
            if (run.text != QStringLiteral("合计"))
                continue;
            const int x = grid.view()->viewport()->mapFrom(&grid, grid.footer()->mapTo(&grid, run.at.toPoint())).x();
            return header->logicalIndexAt(x + 1);
        }
        return -1;
    };
    const int code = grid.model()->columnIndex(QStringLiteral("SPDM00"));
    const int name = grid.model()->columnIndex(QStringLiteral("SPMC00"));
    EXPECT_EQ(labelColumn(), code);
    EXPECT_EQ(grid.footerText(QStringLiteral("SPDM00")), QString());
    EXPECT_EQ(grid.footerText(QStringLiteral("dbg_xstgjfp2JE0000")), QStringLiteral("12.00"));

    // Moved, the label stays in the first column shown.
    header->moveSection(header->visualIndex(name), 0);
    QApplication::processEvents();
    EXPECT_EQ(labelColumn(), name);
}

} // namespace
