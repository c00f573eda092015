#include "TableExport.h"

#include "PlainNumber.h"

#include "app/SafeFile.h"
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
void appendCell(QByteArray& out, const CellValue& cell, const ExportColumn& column,
                const format::NumberPattern& pattern)
{
    if (const double* number = std::get_if<double>(&cell)) {
        if (column.kind == ColumnKind::Number)
            pattern.appendPlain(*number, out);
        else
            out += plainNumber(*number);
    } else if (const QString* text = std::get_if<QString>(&cell)) {
        appendText(out, *text);
    }
}

// Written as it is made, a piece at a time: a large table is never held
// as one text.
void writeCsvTo(app::SafeFile& file, const TableSnapshot& snapshot)
{
    constexpr qsizetype kPiece = 1 << 16;
    QByteArray out("\xEF\xBB\xBF");
    out.reserve(2 * kPiece);
    const size_t columns = snapshot.columns.size();
    std::vector<format::NumberPattern> patterns;
    for (size_t c = 0; c < columns; ++c) {
        if (c > 0)
            out += ',';
        appendText(out, snapshot.columns[c].caption);
        patterns.emplace_back(snapshot.columns[c].displayPattern);
    }
    out += "\r\n";
    snapshot.forEachRow([&](const ExportRow& row) {
        for (size_t c = 0; c < columns; ++c) {
            if (c > 0)
                out += ',';
            if (c < row.size())
                appendCell(out, row[c], snapshot.columns[c], patterns[c]);
        }
        out += "\r\n";
        if (out.size() >= kPiece) {
            file.write(out);
            out.clear();
        }
    });
    file.write(out);
}

} // namespace

QString noRowsMessage()
{
    return QStringLiteral("无记录可供导出！");
}

void writeCsv(const TableSnapshot& snapshot, const QString& path)
{
    if (snapshot.rowCount() == 0)
        throw ExportError(noRowsMessage());
    app::SafeFile file(path);
    if (!file.open())
        throw ExportError::cannotWrite(path, file.errorReason());
    writeCsvTo(file, snapshot);
    if (!file.commit())
        throw ExportError::cannotWrite(path, file.errorReason());
}

} // namespace qelvan::exporting
