/*
 * Decides from the first character alone whether a spreadsheet would take text for a formula, and
 * puts an apostrophe in front of such text.
 */
#include "SpreadsheetText.h"

namespace qelvan::format {

bool looksLikeFormula(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
}

QString spreadsheetSafeText(const QString& text)
{
    return looksLikeFormula(text) ? QLatin1Char('\'') + text : text;
}

} // namespace qelvan::format
