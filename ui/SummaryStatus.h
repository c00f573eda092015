#pragma once
// What the status bar says of the summary on screen.

#include <QString>

namespace qelvan::sales {
struct Summary;
}

namespace qelvan::ui {

/// Whose rows these are, which days and how many products, and for a
/// summary of a list the companies it leaves out:
/// "甲  2004-05-01 至 2004-05-12  28 种商品". `stale`: the selection is no
/// longer what the rows were queried for, which the text then says.
QString summaryStatusText(const sales::Summary& summary, bool stale);

/// For a summary of several companies, the companies it holds, followed by
/// `help`; empty for one company (the status bar's own tip, `help`, shows).
QString summaryStatusTip(const sales::Summary& summary, const QString& help);

} // namespace qelvan::ui
