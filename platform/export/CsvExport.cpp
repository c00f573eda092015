#include "TableExport.h"

#include "PlainNumber.h"

#include "app/SafeFile.h"
#include "format/NumberFormat.h"
#include "format/SpreadsheetText.h"

#include <QStringEncoder>

namespace qelvan::exporting {
namespace {

bool needsQuotes(const QString& text)
{
    for (const QChar ch : text)
        if (ch == u',' || ch == u'"' || ch == u'\r' || ch == u'\n')
            return true;
    return false;
}

// Text that a spreadsheet would run as a formula gets an apostrophe and
// quotes, as OWASP advises for CSV. Most texts need neither and are encoded
// straight onto the line, with no text made on the way.
void appendText(QByteArray& out, const QString& text, QStringEncoder& encoder)
{
    const bool formula = format::looksLikeFormula(text);
    if (!formula && !needsQuotes(text)) {
        // A UTF-16 unit never takes more than three bytes of UTF-8.
        const qsizetype at = out.size();
        out.resize(at + 3 * text.size());
        char* const end = encoder.appendToBuffer(out.data() + at, text);
        out.resize(end - out.constData());
        return;
    }
    const QByteArray utf8 = format::spreadsheetSafeText(text).toUtf8();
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
                const format::NumberPattern& pattern, QStringEncoder& encoder)
{
    if (const double* number = std::get_if<double>(&cell)) {
        if (column.kind == ColumnKind::Number)
            pattern.appendPlain(*number, out);
        else
            out += plainNumber(*number);
    } else if (const QString* text = std::get_if<QString>(&cell)) {
        appendText(out, *text, encoder);
    }
}

// Written as it is made, a piece at a time: a large table is never held
// as one text.
void writeCsvTo(app::SafeFile& file, const TableSnapshot& snapshot)
{
    constexpr qsizetype kPiece = 1 << 16;
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    QByteArray out("\xEF\xBB\xBF");
    out.reserve(2 * kPiece);
    const size_t columns = snapshot.columns.size();
    std::vector<format::NumberPattern> patterns;
    for (size_t c = 0; c < columns; ++c) {
        if (c > 0)
            out += ',';
        appendText(out, snapshot.columns[c].caption, encoder);
        patterns.emplace_back(snapshot.columns[c].displayPattern);
    }
    out += "\r\n";
    snapshot.forEachRow([&](const ExportRow& row) {
        for (size_t c = 0; c < columns; ++c) {
            if (c > 0)
                out += ',';
            if (c < row.size())
                appendCell(out, row[c], snapshot.columns[c], patterns[c], encoder);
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
