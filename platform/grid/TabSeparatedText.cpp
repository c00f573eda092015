/*
 * Builds clipboard text from captions and the given rows. Each cell comes from textOf. Cells are
 * joined by tabs, and every line, the last included, ends in a newline.
 */
#include "grid/TabSeparatedText.h"

namespace qelvan::grid {

namespace {

// Appends first, then blanks tabs and line breaks only in the part just added, so separators
// already in `out` survive.
void appendCell(QString& out, const QString& text)
{
    const qsizetype start = out.size();
    out += text;
    for (qsizetype i = start; i < out.size(); ++i)
        if (out[i] == u'\t' || out[i] == u'\n' || out[i] == u'\r')
            out[i] = u' ';
}

} // namespace

QString tabSeparatedText(const QStringList& captions, const std::vector<int>& rows, const CellTextOf& textOf)
{
    QString out;
    const int columns = int(captions.size());
    for (int c = 0; c < columns; ++c) {
        if (c)
            out += u'\t';
        appendCell(out, captions[c]);
    }
    out += u'\n';
    for (int row : rows) {
        for (int c = 0; c < columns; ++c) {
            if (c)
                out += u'\t';
            appendCell(out, textOf(row, c));
        }
        out += u'\n';
    }
    return out;
}

} // namespace qelvan::grid
