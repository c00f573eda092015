// Which row the grid highlights when its query moves on its own.

#include "StoredCells.h"

#include "grid/KeyIndex.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using qelvan::Cell;
using qelvan::grid::KeyIndex;
using qelvan::grid::RowOrder;

TEST(KeyIndex, FindsTheFirstRowInTheOrderShown)
{
    // Source rows 0 and 2 hold 3 as a double and as an integer, rows 3 and 5 hold NULL, row 4
    // holds the text and row 6 holds NaN.
    const std::vector<Cell> keys = {Cell(3.0), Cell(7.0), Cell(std::int64_t(3)), Cell(), Cell(std::string("x")),
                                    Cell(), Cell(NAN)};
    KeyIndex index;
    // Shown in reverse: view row v holds source row 6 - v.
    index.build(RowOrder({6, 5, 4, 3, 2, 1, 0}), qelvan::grid::test::StoredCells(keys));
    const struct {
        const char* name;
        Cell key;
        int viewRow;
    } cases[] = {
        {"a number, the later source row is shown first", Cell(3.0), 4},
        {"an integer equals the same double", Cell(std::int64_t(7)), 5},
        {"text", Cell(std::string("x")), 2},
        {"NULL matches NULL", Cell(), 1},
        {"NaN matches nothing", Cell(NAN), -1},
        {"an absent key", Cell(8.0), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary StoredCells lives until the end of the statement, so a text key's view
        // stays valid during the lookup.
        EXPECT_EQ(index.firstViewRow(qelvan::grid::test::StoredCells({c.key})(0)), c.viewRow);
    }
    index.clear();
    // Once the index is cleared, no key finds a row.
    EXPECT_EQ(index.firstViewRow(3.0), -1);
}

} // namespace
