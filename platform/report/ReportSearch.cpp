#include "ReportSearch.h"

namespace qelvan::report {

std::vector<TextMatch> findText(const PreparedReport& report, const QString& needle)
{
    std::vector<TextMatch> matches;
    if (needle.isEmpty())
        return matches;
    // Page by page: a prepared report lays each out as it is asked for, and
    // only the matches are kept.
    for (int p = 0; p < report.pageCount(); ++p) {
        const std::vector<PreparedItem> items = report.page(p).items;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].text.contains(needle, Qt::CaseInsensitive))
                matches.push_back({p, i});
    }
    return matches;
}

} // namespace qelvan::report
