/*
 * Keeps a view-to-source permutation with its inverse, and builds one by sorting source rows on a
 * cell per row. sortedRows() reads each cell into a rank and a number. A second pass, made only
 * when some cell is text, adds a collation key. It then stable-sorts row indices on those arrays
 * and hands the result to the constructor, which fills the inverse.
 */
#include "grid/RowOrder.h"

#include <QCollator>
#include <QString>

#include <algorithm>
#include <numeric>

namespace qelvan::grid {

RowOrder RowOrder::identity(int count)
{
    // A negative count gives an empty order.
    std::vector<int> order(size_t(std::max(count, 0)));
    std::iota(order.begin(), order.end(), 0);
    return RowOrder(std::move(order));
}

// The inverse starts at -1 and each view row writes its source row's slot, so every value in
// `order` must lie in 0..size-1.
RowOrder::RowOrder(std::vector<int> order) : m_order(std::move(order)), m_inverse(m_order.size(), -1)
{
    for (size_t v = 0; v < m_order.size(); ++v)
        m_inverse[size_t(m_order[v])] = int(v);
}

int RowOrder::sourceRow(int viewRow) const
{
    return viewRow >= 0 && viewRow < size() ? m_order[size_t(viewRow)] : -1;
}

int RowOrder::viewRow(int sourceRow) const
{
    return sourceRow >= 0 && sourceRow < int(m_inverse.size()) ? m_inverse[size_t(sourceRow)] : -1;
}

RowOrder sortedRows(int count, const CellOf& cellOf, Qt::SortOrder order)
{
    // Starts from 0..count-1, so the index r used below is also the source row handed to cellOf.
    std::vector<int> rows = RowOrder::identity(count).sourceRows();
    if (rows.empty())
        return RowOrder(std::move(rows));

    // Keys are built once per sort; comparing cells directly would convert
    // text for every comparison.
    const size_t n = rows.size();
    // The enumerators' order is the sort order, Null < Number < Text. A cell of any other kind
    // keeps Null.
    enum Rank : char { Null, Number, Text };
    std::vector<char> ranks(n, Null);
    std::vector<double> numbers(n, 0.0);
    std::vector<QCollatorSortKey> texts;
    bool anyText = false;
    for (size_t r = 0; r < n; ++r) {
        const db::CellRef cell = cellOf(int(r));
        if (const double* d = std::get_if<double>(&cell))
            ranks[r] = Number, numbers[r] = *d;
        else if (const std::int64_t* i = std::get_if<std::int64_t>(&cell))
            ranks[r] = Number, numbers[r] = double(*i);
        else if (std::holds_alternative<QStringView>(cell))
            ranks[r] = Text, anyText = true;
    }
    if (anyText) {
        QCollator collator;
        collator.setNumericMode(true);
        texts.reserve(n);
        for (size_t r = 0; r < n; ++r) {
            const db::CellRef cell = cellOf(int(r));
            const QStringView* s = std::get_if<QStringView>(&cell);
            // `texts` is indexed by row, so rows that are not text still get a key from an empty
            // string, which the comparison never reads because their rank differs.
            texts.push_back(collator.sortKey(s ? s->toString() : QString()));
        }
    }
    const auto less = [&](int a, int b) {
        const char ra = ranks[size_t(a)], rb = ranks[size_t(b)];
        if (ra != rb)
            return ra < rb;
        if (ra == Number)
            return numbers[size_t(a)] < numbers[size_t(b)];
        if (ra == Text)
            return texts[size_t(a)].compare(texts[size_t(b)]) < 0;
        // Two Null ranks compare equal, so stable_sort keeps them in source order.
        return false;
    };
    if (order == Qt::AscendingOrder)
        std::stable_sort(rows.begin(), rows.end(), less);
    else
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return less(b, a); });
    return RowOrder(std::move(rows));
}

} // namespace qelvan::grid
