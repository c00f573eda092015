#pragma once
// Text cells that leave the plug-in for a spreadsheet (CSV files, the
// clipboard). A spreadsheet runs a cell that begins with '=', '+', '-' or
// '@' as a formula (a tab or a carriage return in front can hide the sign),
// so a product name such as =HYPERLINK("http://...","点我") would run on
// import. Following OWASP's advice for CSV, such a cell gets a leading
// apostrophe, which makes the spreadsheet read it as text; writers of CSV
// also quote it. Numbers are never passed through here: "-12.50" stays a
// number.

#include <QString>

namespace qelvan::format {

/// True when a spreadsheet could take `text` for a formula.
bool looksLikeFormula(const QString& text);

/// `text` with an apostrophe in front when it looks like a formula, else
/// `text` unchanged.
QString spreadsheetSafeText(const QString& text);

} // namespace qelvan::format
