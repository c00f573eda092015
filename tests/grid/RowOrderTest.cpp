// The grid's row order without a widget or a query: cells from a table.

#include "StoredCells.h"

#include "grid/RowOrder.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using qelvan::Cell;
using qelvan::grid::RowOrder;
using qelvan::grid::sortedRows;

std::vector<int> sorted(const std::vector<Cell>& cells, Qt::SortOrder order = Qt::AscendingOrder)
{
    const qelvan::grid::test::StoredCells stored(cells);
    // stored is a local, so the text views inside each CellRef outlive the sort.
    return sortedRows(int(cells.size()), stored, order).sourceRows();
}

// Texts compare as the user's language does: pinyin order on a Chinese desktop.
TEST(RowOrder, SortsNullsThenNumbersThenTextsStably)
{
    // A default-constructed QLocale copies the current default for the restore at the end; EXPECT
    // failures don't return early, so the restore always runs.
    const QLocale previous;
    QLocale::setDefault(QLocale(QStringLiteral("zh_CN")));
    const struct {
        const char* name;
        std::vector<Cell> cells;
        std::vector<int> ascending;
        std::vector<int> descending;
    } cases[] = {
        {"numbers, ties keep the result's order", {Cell(2.0), Cell(1.0), Cell(std::int64_t(2)), Cell(-0.5)},
         {3, 1, 0, 2}, {0, 2, 1, 3}},
        {"an untyped column", {Cell(std::string("乙")), Cell(3.0), Cell(), Cell(std::string("甲")), Cell()},
         {2, 4, 1, 3, 0}, {0, 3, 1, 2, 4}},
        {"digits in texts by value", {Cell(std::string("商品10")), Cell(std::string("商品2")), Cell(std::string("商品1"))},
         {2, 1, 0}, {0, 1, 2}},
        {"no rows", {}, {}, {}},
    };
    // In descending order the groups flip as well, with texts first and NULLs last, but equal
    // values keep their result order, as the 2.0 and integer 2 in rows 0 and 2 show.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sorted(c.cells), c.ascending);
        EXPECT_EQ(sorted(c.cells, Qt::DescendingOrder), c.descending);
    }
    QLocale::setDefault(previous);
}

TEST(RowOrder, MapsViewRowsAndSourceRowsBothWays)
{
    // View row 0 shows source row 2; viewRow is the inverse, and any index outside 0 to 2 gives -1
    // both ways.
    const RowOrder order({2, 0, 1});
    EXPECT_EQ(order.sourceRow(0), 2);
    EXPECT_EQ(order.viewRow(2), 0);
    EXPECT_EQ(order.viewRow(1), 2);
    for (int outside : {-1, 3}) {
        EXPECT_EQ(order.sourceRow(outside), -1);
        EXPECT_EQ(order.viewRow(outside), -1);
    }
    EXPECT_EQ(RowOrder::identity(3).sourceRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(RowOrder::identity(-1).empty());
}

} // namespace
