#include "TableExport.h"

#include "ExcelFormat.h"
#include "PlainNumber.h"

#include "app/SafeFile.h"
#include "app/SystemError.h"
#include "format/CompensatedSum.h"
#include "format/NumberFormat.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <xlsxwriter.h>

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <optional>

namespace qelvan::exporting {
namespace {

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// A text as the workbook's XML can hold it (UTF-8). The library escapes the
// control characters as a workbook does (_x0001_), not U+FFFE and U+FFFF,
// which XML 1.0 forbids as well: they get the same escape. A text that reads
// like such an escape keeps its underscore (_x005F_), as a workbook would
// otherwise decode it. A NUL would end the library's C string and a lone
// surrogate has no UTF-8: both read U+FFFD, as texts from the database do.
QByteArray workbookText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (c.isSurrogate() || c.unicode() == 0) {
            out += QChar::ReplacementCharacter;
        } else if (c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) {
            out += QStringLiteral("_x%1_").arg(QString::number(c.unicode(), 16).toUpper());
        } else if (c == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && isHex(text[i + 2]) && isHex(text[i + 3])
                   && isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == u'_') {
            out += QStringLiteral("_x005F_");
        } else {
            out += c;
        }
    }
    return out.toUtf8();
}

// Whether `text` goes to the workbook as it is: nothing workbookText()
// would change (no surrogate, NUL, U+FFFE, U+FFFF or underscore).
bool plainForWorkbook(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0 || u == u'_' || u >= 0xFFFE || QChar::isSurrogate(u))
            return false;
    }
    return true;
}

// Owns a workbook until it is closed; closing writes the file and frees it,
// dropping it unclosed only frees it.
struct WorkbookFree {
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookFree>;

// The library prints numbers (values, widths, margins) with the C library,
// which follows LC_NUMERIC: under a locale with a decimal comma it wrote
// <v>12,5</v> and readers refused the file. While it lives, this thread
// alone prints numbers the C way; the host's locale, global and per thread,
// is what it was afterwards.
class ThreadNumericLocale {
public:
    ThreadNumericLocale()
    {
        const locale_t current = duplocale(uselocale(locale_t(nullptr)));
        if (current == locale_t(nullptr))
            return;
        m_c = newlocale(LC_NUMERIC_MASK, "C", current);
        if (m_c == locale_t(nullptr)) {
            freelocale(current);
            return;
        }
        m_previous = uselocale(m_c);
    }
    ~ThreadNumericLocale()
    {
        if (m_c != locale_t(nullptr)) {
            uselocale(m_previous);
            freelocale(m_c);
        }
    }
    ThreadNumericLocale(const ThreadNumericLocale&) = delete;
    ThreadNumericLocale& operator=(const ThreadNumericLocale&) = delete;

private:
    locale_t m_c = locale_t(nullptr);
    locale_t m_previous = locale_t(nullptr);
};

constexpr lxw_row_t kTitleRow = 0;
constexpr lxw_row_t kHeaderRow = 1;
constexpr lxw_row_t kFirstDataRow = 2;
// Column widths are in characters of the default font; at 96 dpi one is
// about seven pixels wide.
constexpr double kPixelsPerCharacter = 7.0;
constexpr double kMaxColumnWidth = 100.0;

class SheetBuilder {
public:
    SheetBuilder(const TableSnapshot& snapshot, const QString& path, const QString& target)
        : m_snapshot(snapshot), m_target(target)
    {
        // Rows go to the file as they are written (they are written in
        // order), so a large sheet is never held in memory.
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        const QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
        options.tmpdir = const_cast<char*>(tmpdir.constData());
        m_workbook.reset(workbook_new_opt(QFile::encodeName(path).constData(), &options));
        if (!m_workbook)
            fail(QStringLiteral("无法创建工作簿 (cannot create workbook)"));
        const QByteArray sheetName = excelSheetName(snapshot.company).toUtf8();   // XML-safe by itself
        m_sheet = workbook_add_worksheet(m_workbook.get(), sheetName.constData());
        if (!m_sheet)
            fail(QStringLiteral("无法创建工作表 (cannot add worksheet)"));
    }

    void build()
    {
        writeTitle();
        writeHeader();
        m_sums.assign(m_snapshot.columns.size(), format::CompensatedSum());
        m_widest.assign(m_snapshot.columns.size(), Widest());
        lxw_row_t row = kFirstDataRow;
        m_snapshot.forEachRow([&](const ExportRow& cells) { writeRow(row++, cells); });
        writeTotals(row);
        worksheet_freeze_panes(m_sheet, kFirstDataRow, 0);
        fitColumns();
    }

    void close()
    {
        errno = 0;
        const lxw_error error = workbook_close(m_workbook.release());
        check(error, errno);
    }

private:
    [[noreturn]] void fail(const QString& reason) const { throw ExportError::cannotWrite(m_target, reason); }

    void check(lxw_error error, int systemError = 0) const
    {
        if (error != LXW_NO_ERROR)
            fail(libraryReason(error, systemError));
    }

    // The library says what it was doing; the system's errno, when the
    // failure was one of its files, says why.
    static QString libraryReason(lxw_error error, int systemError)
    {
        switch (error) {
        case LXW_ERROR_MEMORY_MALLOC_FAILED:
            return app::systemErrorReason(ENOMEM);
        case LXW_ERROR_CREATING_XLSX_FILE:
        case LXW_ERROR_CREATING_TMPFILE:
        case LXW_ERROR_READING_TMPFILE:
        case LXW_ERROR_ZIP_FILE_OPERATION:
        case LXW_ERROR_ZIP_BAD_ZIP_FILE:
        case LXW_ERROR_ZIP_INTERNAL_ERROR:
        case LXW_ERROR_ZIP_FILE_ADD:
        case LXW_ERROR_ZIP_CLOSE:
            if (systemError != 0)
                return app::systemErrorReason(systemError);
            return QStringLiteral("无法生成工作簿文件（%1）").arg(QString::fromUtf8(lxw_strerror(error)));
        case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
            return QStringLiteral("单元格的文字太长（工作簿最多 32767 个字符）");
        default:
            return QStringLiteral("工作簿不能保存这些内容（%1）").arg(QString::fromUtf8(lxw_strerror(error)));
        }
    }

    lxw_format* newFormat()
    {
        lxw_format* format = workbook_add_format(m_workbook.get());
        if (!format)
            fail(QStringLiteral("内存不足 (out of memory)"));
        return format;
    }

    lxw_format* numberFormat(const ExcelNumberFormat& number, bool bold)
    {
        if (number.code.isEmpty() && !bold)
            return nullptr;
        lxw_format* format = newFormat();
        if (!number.code.isEmpty())
            format_set_num_format(format, number.code.toUtf8().constData());
        if (bold)
            format_set_bold(format);
        return format;
    }

    lxw_format* textFormat()
    {
        if (!m_textFormat) {
            m_textFormat = newFormat();
            format_set_num_format(m_textFormat, "@");
        }
        return m_textFormat;
    }

    // Most texts need no escape: they are encoded into one buffer kept for
    // the whole sheet instead of a new text each.
    void writeText(lxw_row_t row, lxw_col_t col, const QString& text, lxw_format* format)
    {
        if (text.isEmpty())
            return;
        if (!plainForWorkbook(text)) {
            check(worksheet_write_string(m_sheet, row, col, workbookText(text).constData(), format));
            return;
        }
        // A UTF-16 unit never takes more than three bytes of UTF-8.
        m_utf8.resize(3 * text.size());
        char* const end = m_encoder.appendToBuffer(m_utf8.data(), text);
        m_utf8.resize(end - m_utf8.constData());
        check(worksheet_write_string(m_sheet, row, col, m_utf8.constData(), format));
    }

    void writeTitle()
    {
        QStringList parts;
        for (const QString& part : {m_snapshot.title, m_snapshot.company, m_snapshot.dateRange})
            if (!part.isEmpty())
                parts << part;
        lxw_format* bold = newFormat();
        format_set_bold(bold);
        writeText(kTitleRow, 0, parts.join(QStringLiteral("  ")), bold);
    }

    void writeHeader()
    {
        lxw_format* header = newFormat();
        format_set_bold(header);
        format_set_align(header, LXW_ALIGN_CENTER);
        format_set_bottom(header, LXW_BORDER_THIN);
        for (size_t c = 0; c < m_snapshot.columns.size(); ++c) {
            const ExportColumn& column = m_snapshot.columns[c];
            writeText(kHeaderRow, lxw_col_t(c), column.caption, header);
            m_cellFormats.push_back(excelNumberFormat(column.displayPattern));
            m_formats.push_back(column.kind == ColumnKind::Text ? textFormat()
                                                                : numberFormat(m_cellFormats.back(), false));
            m_widths.push_back(std::max(displayWidth(column.caption) + 2.0, column.width / kPixelsPerCharacter));
        }
    }

    void fitWidth(size_t column, int contentWidth)
    {
        m_widths[column] = std::max(m_widths[column], contentWidth + 2.0);
    }

    void writeRow(lxw_row_t row, const ExportRow& cells)
    {
        const size_t count = std::min(cells.size(), m_snapshot.columns.size());
        for (size_t c = 0; c < count; ++c) {
            const CellValue& cell = cells[c];
            const bool textColumn = m_snapshot.columns[c].kind == ColumnKind::Text;
            if (const double* number = std::get_if<double>(&cell); number && std::isfinite(*number))
                m_sums[c].add(*number);
            if (const double* number = std::get_if<double>(&cell); number && textColumn) {
                const QString text = QString::fromLatin1(plainNumber(*number));
                writeText(row, lxw_col_t(c), text, m_formats[c]);
                fitWidth(c, displayWidth(text));
            } else if (number) {
                if (!std::isfinite(*number))
                    continue;
                check(worksheet_write_number(m_sheet, row, lxw_col_t(c), *number, m_formats[c]));
                if (m_cellFormats[c].code.isEmpty())
                    fitWidth(c, estimatedWidth(m_cellFormats[c], *number));
                else
                    m_widest[c].add(*number);
            } else if (const QString* text = std::get_if<QString>(&cell)) {
                writeText(row, lxw_col_t(c), *text, textColumn ? m_formats[c] : nullptr);
                fitWidth(c, displayWidth(*text));
            }
        }
    }

    // Sums (added up as the rows are written) are only for the stored
    // result, so that a reader that does not recalculate still shows the
    // grid's totals.
    void writeTotals(lxw_row_t row)
    {
        const bool anySum = std::any_of(m_snapshot.columns.begin(), m_snapshot.columns.end(),
                                        [](const ExportColumn& c) { return c.footer == FooterKind::Sum; });
        if (!anySum)
            return;
        lxw_format* label = newFormat();
        format_set_bold(label);
        for (size_t c = 0; c < m_snapshot.columns.size(); ++c) {
            const ExportColumn& column = m_snapshot.columns[c];
            if (column.footer != FooterKind::Sum) {
                writeText(row, lxw_col_t(c), column.footerText, label);
                if (!column.footerText.isEmpty())
                    fitWidth(c, displayWidth(column.footerText));
                continue;
            }
            // Added as the grid adds its footer and rounded as the footer
            // shows it, so the stored result is the footer to the cent even
            // where adding in row order would lose it (sums from 1e13 on).
            const format::CompensatedSum& sum = m_sums[c];
            const QString pattern = column.footerPattern.isEmpty() ? column.displayPattern : column.footerPattern;
            const double total = format::formatPlain(pattern, sum.value()).toDouble();
            const ExcelNumberFormat number = excelNumberFormat(pattern);
            const QString letter = excelColumnName(int(c));
            const QString formula = QStringLiteral("=SUM(%1%2:%1%3)")
                                        .arg(letter).arg(kFirstDataRow + 1).arg(row);
            check(worksheet_write_formula_num(m_sheet, row, lxw_col_t(c), formula.toUtf8().constData(),
                                              numberFormat(number, true), total));
            fitWidth(c, estimatedWidth(number, total));
        }
    }

    void fitColumns()
    {
        for (size_t c = 0; c < m_widest.size(); ++c)
            for (const std::optional<double>& number : {m_widest[c].positive, m_widest[c].negative})
                if (number)
                    fitWidth(c, estimatedWidth(m_cellFormats[c], *number));
        for (size_t c = 0; c < m_widths.size(); ++c)
            check(worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c),
                                       std::min(m_widths[c], kMaxColumnWidth), nullptr));
    }

    const TableSnapshot& m_snapshot;
    QString m_target;
    WorkbookPtr m_workbook;
    lxw_worksheet* m_sheet = nullptr;
    std::vector<ExcelNumberFormat> m_cellFormats;
    std::vector<lxw_format*> m_formats;
    lxw_format* m_textFormat = nullptr;
    std::vector<double> m_widths;
    std::vector<format::CompensatedSum> m_sums;   // of the finite numbers per column
    // Under a number format a value's width grows with its size (and a
    // minus sign), so the widest value of each sign gives the column's
    // width: one estimate a column instead of one a cell.
    struct Widest {
        std::optional<double> positive;   // largest value >= 0 (or -0)
        std::optional<double> negative;   // most negative value < 0
        void add(double value)
        {
            std::optional<double>& side = value < 0 ? negative : positive;
            if (!side || std::fabs(value) > std::fabs(*side))
                side = value;
        }
    };
    std::vector<Widest> m_widest;
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    QByteArray m_utf8;
};

} // namespace

void writeXlsx(const TableSnapshot& snapshot, const QString& path)
{
    if (snapshot.rowCount() == 0)
        throw ExportError(noRowsMessage());

    // The library opens its output by name: it writes the safe file's
    // temporary file, which takes the user's name only when it is complete.
    app::SafeFile file(path);
    if (!file.open())
        throw ExportError::cannotWrite(path, file.errorReason());
    {
        const ThreadNumericLocale cNumbers;
        SheetBuilder builder(snapshot, file.pathForWriting(), path);
        builder.build();
        builder.close();
    }
    // A finished workbook ends with the zip's end-of-directory record
    // (22 bytes, no comment); anything else was cut short.
    if (!file.tail(22).startsWith(QByteArrayLiteral("PK\x05\x06")))
        file.fail(QStringLiteral("工作簿文件没有写完整"));
    if (!file.commit())
        throw ExportError::cannotWrite(path, file.errorReason());
}

} // namespace qelvan::exporting
