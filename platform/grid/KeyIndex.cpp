/*
 * Maps key cells to the first view row that holds them. build() fills a hash of texts, a map of
 * numbers and a single slot for any other cell, and firstViewRow() looks a key up the same way.
 * Integers are folded into doubles on both sides, so 3 and 3.0 find each other.
 */
#include "grid/KeyIndex.h"

namespace qelvan::grid {

namespace {

// Points at the cell's number: the double itself, or an int64 converted into `storage`, which must
// outlive the returned pointer. Gives null for any other cell.
const double* numberIn(const db::CellRef& cell, double& storage)
{
    if (const double* d = std::get_if<double>(&cell))
        return d;
    if (const std::int64_t* i = std::get_if<std::int64_t>(&cell)) {
        storage = double(*i);
        return &storage;
    }
    return nullptr;
}

} // namespace

void KeyIndex::clear()
{
    m_numbers.clear();
    m_texts.clear();
    m_nullRow = -1;
}

void KeyIndex::build(const RowOrder& order, const CellOf& keyOf)
{
    clear();
    // One buffer serves every row because each number is copied into the map before the next call
    // overwrites it.
    double storage = 0;
    // Last write wins, so walking backwards leaves the first row of each key.
    for (int v = order.size(); v-- > 0;) {
        const db::CellRef cell = keyOf(order.sourceRow(v));
        if (const QStringView* s = std::get_if<QStringView>(&cell))
            m_texts[s->toString()] = v;
        else if (const double* d = numberIn(cell, storage))
            m_numbers[*d] = v;
        else
            m_nullRow = v;
    }
}

int KeyIndex::firstViewRow(const db::CellRef& key) const
{
    double storage = 0;
    if (const QStringView* s = std::get_if<QStringView>(&key)) {
        const auto it = m_texts.constFind(s->toString());
        return it == m_texts.constEnd() ? -1 : it.value();
    }
    if (const double* d = numberIn(key, storage)) {
        const auto it = m_numbers.find(*d);
        return it == m_numbers.end() ? -1 : it->second;
    }
    // A key that is neither text nor number gets the first row whose key was also neither, or -1
    // when there is none.
    return m_nullRow;
}

} // namespace qelvan::grid
