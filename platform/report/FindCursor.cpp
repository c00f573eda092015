/*
 * Holds the find results and a current index that wraps in both directions. reset() goes to the
 * first match, in list order, whose page is at least `page`.
 */
#include "FindCursor.h"

namespace qelvan::report {

void FindCursor::reset(std::vector<TextMatch> matches, int page)
{
    m_matches = std::move(matches);
    m_current = m_matches.empty() ? -1 : 0;
    for (size_t i = 0; i < m_matches.size(); ++i) {
        if (m_matches[i].page >= page) {
            m_current = int(i);
            break;
        }
    }
}

void FindCursor::next()
{
    // Wraps around: with 3 matches, next() from index 2 goes to 0.
    if (!m_matches.empty())
        m_current = (m_current + 1) % count();
}

void FindCursor::previous()
{
    // Adding count() before % keeps the result non-negative. From 0 with 3 matches, (0-1+3)%3 = 2.
    if (!m_matches.empty())
        m_current = (m_current - 1 + count()) % count();
}

std::optional<TextMatch> FindCursor::current() const
{
    if (m_current < 0 || m_current >= count())
        return std::nullopt;
    return m_matches[size_t(m_current)];
}

QString findStatusText(const QString& needle, const FindCursor& cursor)
{
    if (needle.isEmpty())
        return {};
    if (cursor.count() == 0)
        return QStringLiteral("找不到“%1”").arg(needle);
    // index() is 0-based, so the first match reads as 第 1 处.
    return QStringLiteral("第 %1 处，共 %2 处").arg(cursor.index() + 1).arg(cursor.count());
}

} // namespace qelvan::report
