// The compact store a query keeps its result in.

#include "db/CellText.h"
#include "db/RowStore.h"

#include <qelvan/backends.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using qelvan::CellView;
using qelvan::Column;
using qelvan::ColumnType;
using qelvan::db::CellRef;
using qelvan::db::RowStore;

void fill(RowStore& store, const std::vector<Column>& columns, const std::vector<std::vector<CellView>>& rows)
{
    store.begin(columns);
    for (const auto& row : rows)
        store.row(row.data());
    store.finish();
}

TEST(RowStore, GivesBackEveryCellAsItWasRead)
{
    const std::string big(3 << 20, 'x');   // larger than a block of texts
    const std::string name = "红塔山（软）";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::int64_t most = std::numeric_limits<std::int64_t>::max();
    // A: kinds change from row to row; B: numbers with a NULL; C: texts;
    // D: NULL throughout.
    const std::vector<Column> columns = {{"A", ColumnType::Unknown}, {"B", ColumnType::Float},
                                         {"C", ColumnType::Text},    {"D", ColumnType::Unknown}};
    const std::vector<std::vector<CellView>> rows = {
        {CellView(), CellView(1.5), CellView(std::string_view(name)), CellView()},
        {CellView(most), CellView(-0.0), CellView(std::string_view()), CellView()},
        {CellView(2.25), CellView(), CellView(std::string_view(big)), CellView()},
        {CellView(std::string_view("7")), CellView(nan), CellView(std::string_view(name)), CellView()},
    };
    RowStore store;
    fill(store, columns, rows);

    ASSERT_EQ(store.rowCount(), 4);
    ASSERT_EQ(store.columnCount(), 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
            const CellView want = rows[size_t(r)][size_t(c)];
            const CellRef got = store.cell(r, c);
            ASSERT_EQ(got.index(), want.index());
            const QVariant value = store.value(r, c);
            EXPECT_EQ(value.typeId(), qelvan::db::cellVariant(got).typeId());
            if (value.typeId() != QMetaType::Double) {
                EXPECT_EQ(value, qelvan::db::cellVariant(got));
            }
            if (const double* d = std::get_if<double>(&want)) {
                const double g = std::get<double>(got);
                EXPECT_TRUE(std::isnan(*d) ? std::isnan(g) : (g == *d && std::signbit(g) == std::signbit(*d)));
            } else if (const std::string_view* t = std::get_if<std::string_view>(&want)) {
                EXPECT_EQ(std::get<QStringView>(got).toString(), QString::fromUtf8(t->data(), qsizetype(t->size())));
            } else if (const std::int64_t* i = std::get_if<std::int64_t>(&want)) {
                EXPECT_EQ(std::get<std::int64_t>(got), *i);
            }
        }
    EXPECT_EQ(store.number(1, 0), double(most));
    EXPECT_EQ(store.number(0, 0), 0.0);
    EXPECT_EQ(store.number(3, 0), 0.0);   // text reads as 0 in sums
    // Unknown types come from the first value, as a ResultSet's do.
    EXPECT_EQ(store.columns()[0].type, ColumnType::Integer);
    EXPECT_EQ(store.columns()[3].type, ColumnType::Unknown);
    EXPECT_EQ(store.columnIndex("c"), 2);
    EXPECT_EQ(store.columnIndex("E"), -1);
}

// Texts a column repeats are written once; a column of different texts
// stops looking for equal ones but keeps every text.
TEST(RowStore, SharesTextsAColumnRepeats)
{
    constexpr int kRows = 100000;
    const std::string names[] = {"红塔山（软）", "中华（硬）", "云烟（紫）"};
    RowStore repeated;
    RowStore distinct;
    repeated.begin({{"N", ColumnType::Text}});
    distinct.begin({{"N", ColumnType::Text}});
    std::vector<std::string> codes;
    for (int i = 0; i < kRows; ++i) {
        const CellView same(std::string_view(names[i % 3]));
        repeated.row(&same);
        codes.push_back("商品" + std::to_string(i));
        const CellView own(std::string_view(codes.back()));
        distinct.row(&own);
    }
    repeated.finish();
    distinct.finish();
    for (int i : {0, 1, 2, 4097, kRows - 1}) {
        EXPECT_EQ(std::get<QStringView>(repeated.cell(i, 0)).toString(), QString::fromStdString(names[i % 3]));
        EXPECT_EQ(std::get<QStringView>(distinct.cell(i, 0)).toString(), QString::fromStdString(codes[size_t(i)]));
    }
    // Both keep a slot a row; only the distinct texts take room beyond it.
    EXPECT_LT(repeated.bytes() + size_t(kRows) * 10, distinct.bytes());
}

// A text handed out without a copy outlives the store, and writing to it
// changes neither the store nor the texts beside it in the store's block.
TEST(RowStore, SharedTextsOutliveTheStoreAndCopyOnWrite)
{
    const std::string names[] = {"红塔山（软）", "中华（硬）", ""};
    std::vector<QString> kept;
    {
        RowStore store;
        fill(store, {{"N", ColumnType::Text}, {"Q", ColumnType::Float}},
             {{CellView(std::string_view(names[0])), CellView(1.0)},
              {CellView(std::string_view(names[1])), CellView()},
              {CellView(std::string_view(names[2])), CellView(2.0)}});
        for (int r = 0; r < 3; ++r)
            kept.push_back(store.text(r, 0));
        EXPECT_TRUE(store.text(0, 1).isNull());

        QString written = store.value(0, 0).toString();
        written[0] = u'X';
        written += QStringLiteral("长长的尾巴");
        EXPECT_EQ(std::get<QStringView>(store.cell(0, 0)).toString(), QString::fromStdString(names[0]));
        EXPECT_EQ(std::get<QStringView>(store.cell(1, 0)).toString(), QString::fromStdString(names[1]));
    }
    // The store is gone: the texts still read, and the one left alone may
    // grow without reaching its neighbours.
    kept[0] += QStringLiteral("……");
    EXPECT_EQ(kept[0], QString::fromStdString(names[0]) + QStringLiteral("……"));
    EXPECT_EQ(kept[1], QString::fromStdString(names[1]));
    EXPECT_TRUE(kept[2].isEmpty());
}

TEST(RowStore, KeepsOnlyTheColumnsAsked)
{
    RowStore store;
    fill(store, {{"A", ColumnType::Integer}, {"B", ColumnType::Text}, {"C", ColumnType::Float}},
         {{CellView(std::int64_t(1)), CellView(std::string_view("b1")), CellView(1.5)},
          {CellView(std::int64_t(2)), CellView(std::string_view("b2")), CellView(2.5)}});
    store.keepColumns({2, 1});
    ASSERT_EQ(store.columnCount(), 2);
    EXPECT_EQ(store.columns()[0].name, "C");
    EXPECT_EQ(std::get<double>(store.cell(1, 0)), 2.5);
    EXPECT_EQ(std::get<QStringView>(store.cell(1, 1)), QStringLiteral("b2"));
}

// The embedded backend hands over row by row exactly what execute() returns.
TEST(RowStore, FilledByTheEmbeddedBackendAsItReads)
{
    auto db = qelvan::openEmbeddedDatabase(":memory:");
    const std::string statement =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
        "SELECT i, i * 0.5 h, printf('商品%d', i % 7) t, CASE WHEN i % 3 = 0 THEN NULL ELSE i END m FROM n";
    const qelvan::ResultSet whole = db->execute(statement);
    RowStore store;
    db->stream(statement, store);
    store.finish();
    ASSERT_EQ(store.rowCount(), int(whole.rows.size()));
    ASSERT_EQ(store.columnCount(), int(whole.columns.size()));
    for (int c = 0; c < store.columnCount(); ++c) {
        EXPECT_EQ(store.columns()[size_t(c)].name, whole.columns[size_t(c)].name);
        EXPECT_EQ(store.columns()[size_t(c)].type, whole.columns[size_t(c)].type);
    }
    for (int r = 0; r < store.rowCount(); ++r)
        for (int c = 0; c < store.columnCount(); ++c)
            ASSERT_EQ(qelvan::db::cellVariant(store.cell(r, c)), qelvan::db::cellVariant(whole.rows[size_t(r)][size_t(c)]))
                << r << "," << c;
}

} // namespace
