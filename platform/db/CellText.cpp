/*
 * Reads a cell as text, as a number or as a QVariant, using alternative indexes 1, 2 and 3 for
 * integer, double and text, with the default case giving the empty result. The CellView overloads
 * turn the cell into a CellRef through refOf and then reuse the CellRef versions. Their UTF-8 text
 * is decoded into a local QString that lives until the call returns.
 */
#include "db/CellText.h"

namespace qelvan::db {

namespace {

// A UTF-8 cell as a stored one; its text lives in `text`.
CellRef refOf(const CellView& cell, QString& text)
{
    // The QStringView returned for text points into the caller's `text`, so that QString must
    // outlive every use of the result.
    switch (cell.index()) {
    case 1: return std::get<std::int64_t>(cell);
    case 2: return std::get<double>(cell);
    case 3: {
        const std::string_view s = std::get<std::string_view>(cell);
        text = QString::fromUtf8(s.data(), qsizetype(s.size()));
        return QStringView(text);
    }
    default: return {};
    }
}

} // namespace

QString cellText(const CellRef& cell)
{
    switch (cell.index()) {
    case 1: return QString::number(std::get<std::int64_t>(cell));
    // Fifteen significant digits drop binary noise: 0.1 gives "0.1", not "0.10000000000000001".
    case 2: return QString::number(std::get<double>(cell), 'g', 15);
    case 3: return std::get<QStringView>(cell).toString();
    default: return QString();
    }
}

double cellNumber(const CellRef& cell)
{
    switch (cell.index()) {
    case 1: return double(std::get<std::int64_t>(cell));
    case 2: return std::get<double>(cell);
    case 3: {
        const QStringView text = std::get<QStringView>(cell);
        bool ok = false;
        // Trimming lets " 12 " read as 12. Text such as "abc" or "" fails and throws.
        const double value = text.trimmed().toDouble(&ok);
        if (!ok)
            throw DatabaseError("'" + text.toString().toStdString() + "' is not a valid floating point value");
        return value;
    }
    default: return 0.0;
    }
}

QVariant cellVariant(const CellRef& cell)
{
    if (const double* d = std::get_if<double>(&cell))
        return *d;
    if (const std::int64_t* i = std::get_if<std::int64_t>(&cell))
        return QVariant::fromValue<qint64>(*i);
    if (const QStringView* s = std::get_if<QStringView>(&cell))
        return s->toString();
    return {};
}

QString cellText(const CellView& cell)
{
    // Holds the decoded UTF-8 text while the CellRef built from it is read.
    QString text;
    return cellText(refOf(cell, text));
}

double cellNumber(const CellView& cell)
{
    QString text;
    return cellNumber(refOf(cell, text));
}

QVariant cellVariant(const CellView& cell)
{
    QString text;
    return cellVariant(refOf(cell, text));
}

} // namespace qelvan::db
