#pragma once
// The preview's find: the matches of the text looked for and which one is
// current, moving round from the last to the first and back. Widget-free.

#include "ReportSearch.h"

#include <QString>

#include <optional>
#include <vector>

namespace qelvan::report {

class FindCursor {
public:
    /// Starts over on `matches`, at the first one on or after `page`, or at
    /// the first one when none is.
    void reset(std::vector<TextMatch> matches, int page);
    void clear() { reset({}, 0); }

    void next();
    void previous();

    int count() const { return int(m_matches.size()); }
    /// 0-based; -1 without matches.
    int index() const { return m_current; }
    std::optional<TextMatch> current() const;
    const std::vector<TextMatch>& matches() const { return m_matches; }

private:
    std::vector<TextMatch> m_matches;
    int m_current = -1;
};

/// What the find bar says: nothing before a search, "找不到“<text>”" without
/// matches, "第 n 处，共 m 处" otherwise.
QString findStatusText(const QString& needle, const FindCursor& cursor);

} // namespace qelvan::report
