#include "TableExport.h"

#include "PlainNumber.h"
#include "SafeSave.h"

#include "format/NumberFormat.h"
#include "format/SpreadsheetText.h"

namespace qelvan::exporting {
namespace {

// Text that a spreadsheet would run as a formula gets an apostrophe and
// quotes, as OWASP advises for CSV.
void appendText(QByteArray& out, const QString& text)
{
    const bool formula = format::looksLikeFormula(text);
    const QByteArray utf8 = format::spreadsheetSafeText(text).toUtf8();
    const bool quote = formula || utf8.contains(',') || utf8.contains('"') || utf8.contains('\r')
                    || utf8.contains('\n');
    if (!quote) {
        out += utf8;
        return;
    }
    out += '"';
    for (const char ch : utf8) {
        if (ch == '"')
            out += '"';
        out += ch;
    }
    out += '"';
}

// Numbers carry the decimals the grid shows them with, so the file holds
// what the user saw (1427.55, not 1427.5499999999997); codes that arrive as
// numbers in a text column keep all their digits.
void appendCell(QByteArray& out, const CellValue& cell, const ExportColumn& column)
{
    if (const double* number = std::get_if<double>(&cell)) {
        if (column.kind == ColumnKind::Number)
            out += format::formatPlain(column.displayPattern, *number).toLatin1();
        else
            out += plainNumber(*number);
    } else if (const QString* text = std::get_if<QString>(&cell)) {
        appendText(out, *text);
    }
}

QByteArray csvBytes(const TableSnapshot& snapshot)
{
    QByteArray out("\xEF\xBB\xBF");
    const size_t columns = snapshot.columns.size();
    for (size_t c = 0; c < columns; ++c) {
        if (c > 0)
            out += ',';
        appendText(out, snapshot.columns[c].caption);
    }
    out += "\r\n";
    for (const ExportRow& row : snapshot.rows) {
        for (size_t c = 0; c < columns; ++c) {
            if (c > 0)
                out += ',';
            if (c < row.size())
                appendCell(out, row[c], snapshot.columns[c]);
        }
        out += "\r\n";
    }
    return out;
}

} // namespace

QString noRowsMessage()
{
    return QStringLiteral("无记录可供导出！");
}

void writeCsv(const TableSnapshot& snapshot, const QString& path)
{
    if (snapshot.rows.empty())
        throw ExportError(noRowsMessage());
    saveFileAtomically(path, csvBytes(snapshot));
}

} // namespace qelvan::exporting
