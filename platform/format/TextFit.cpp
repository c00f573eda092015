#include "TextFit.h"

#include <QTextBoundaryFinder>

#include <algorithm>

#include <vector>

namespace qelvan::format {

namespace {

const QChar kEllipsis(0x2026);

// Amounts in capital numerals (壹仟零伍元整) are numbers too.
const QString kCapitalDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
const QString kCapitalUnits = QStringLiteral("拾佰仟万亿元角分整负圆");

bool isDigit(QChar c)
{
    return c.isDigit() || kCapitalDigits.contains(c);
}

bool hasDigit(const QString& text)
{
    for (const QChar c : text)
        if (isDigit(c))
            return true;
    return false;
}

// Longest start of `text`, cut at a character (grapheme) boundary, that fits
// with an ellipsis after it.
QString elided(const QString& text, double room, double scale, const TextWidth& width)
{
    std::vector<qsizetype> cuts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary())
        cuts.push_back(at);
    // The widest that fits, by halving: widths grow with the length.
    qsizetype lo = 0;
    qsizetype hi = qsizetype(cuts.size());
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (width(text.left(cuts[size_t(mid - 1)]) + kEllipsis, scale) <= room)
            lo = mid;
        else
            hi = mid - 1;
    }
    QString out = lo > 0 ? text.left(cuts[size_t(lo - 1)]) : QString();
    // Blanks before the ellipsis would only hide where the text was cut.
    while (!out.isEmpty() && out.back().isSpace())
        out.chop(1);
    return out + kEllipsis;
}

} // namespace

FittedText fitLine(const QString& text, double room, double minScale, const TextWidth& width)
{
    FittedText fit;
    fit.text = text;
    const double full = width(text, 1.0);
    if (full <= room || text.isEmpty())
        return fit;

    if (hasDigit(text) && room > 0) {
        // Widths follow the font size closely but not exactly (rounding of
        // advances), so the first guess is checked and stepped down.
        double scale = room / full;
        for (int step = 0; step < 20 && scale >= minScale; ++step, scale *= 0.97) {
            if (width(text, scale) <= room) {
                fit.kind = FittedText::Kind::Shrunk;
                fit.scale = scale;
                return fit;
            }
        }
        if (isNumberText(text)) {
            fit.kind = FittedText::Kind::Overflow;
            const double mark = width(QStringLiteral("#"), 1.0);
            const int count = mark > 0 ? int(room / mark) : 1;
            fit.text = QString(std::max(1, count), QLatin1Char('#'));
            return fit;
        }
        fit.scale = minScale;
    }
    fit.kind = FittedText::Kind::Elided;
    fit.text = elided(text, room, fit.scale, width);
    return fit;
}

bool isNumberText(const QString& text)
{
    bool digit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isDigit(c)) {
            digit = true;
            continue;
        }
        const bool exponent = (c == u'E' || c == u'e') && i > 0 && text[i - 1].isDigit();
        const bool allowed = exponent || c.isSpace() || c.category() == QChar::Symbol_Currency || c == u','
                          || c == u'.' || c == u'\'' || c == u'+' || c == u'-' || c == u'(' || c == u')'
                          || c == u'%' || c == QChar(0x2009) || c == QChar(0x00A0) || kCapitalUnits.contains(c);
        if (!allowed)
            return false;
    }
    return digit;
}

} // namespace qelvan::format
