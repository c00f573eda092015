#pragma once
// Numeric display patterns: '0' a required digit, '#' an optional digit,
// ',' thousands grouping (anywhere in the section), '.' the decimal point,
// ';' separates the positive, negative and zero sections, text in quotes and
// every other character copied as it is. Values are rounded half away from
// zero on their decimal representation to 15 significant digits, the
// precision of a double (2.675 -> 2.68, 6474.194999999999 -> 6474.20). An empty
// positive section (";0", ";;") prints the value in its general form
// wherever that section would be used.

#include "FormatSettings.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>

namespace qelvan::format {

/// A pattern parsed once, to format many values with: a grid column or a
/// report object keeps one instead of handing formatFloat the pattern text
/// for every cell. Copies share the parsed sections.
class NumberPattern {
public:
    /// The empty pattern formats in the general form.
    NumberPattern() = default;
    explicit NumberPattern(QStringView pattern);

    const QString& text() const { return m_text; }
    QString format(double value, const FormatSettings& settings = processSettings()) const;
    /// As formatPlain() gives it.
    QString plain(double value) const;
    /// plain() appended to `out` (Latin-1), making no text on the way.
    void appendPlain(double value, QByteArray& out) const;

private:
    struct Sections;
    QString m_text;
    std::shared_ptr<const Sections> m_sections;
};

/// NumberPattern(pattern).format(value, settings), for a value or two.
QString formatFloat(QStringView pattern, double value, const FormatSettings& settings = processSettings());

/// The currency pattern built from the settings: ",0.00" with the symbol
/// placed as currencyFormat says, then ";-" and the same again.
/// On a Chinese locale: "￥,0.00;-￥,0.00".
QString currencyDefaultPattern(const FormatSettings& settings = processSettings());

/// A value without a pattern: up to 15 significant digits, the settings'
/// decimal point, no grouping; scientific ("1.5E+20") outside 1E-5 .. 1E15.
QString formatGeneral(double value, const FormatSettings& settings = processSettings());

/// The value as a file that readers parse should hold it, rounded as
/// `pattern` shows it: the section's decimals (optional '#' places dropped
/// when zero), '.' as the decimal point whatever the settings, '-' for
/// negative values, no grouping, no literal text, never an exponent. What
/// the grid shows as "-￥1,427.55" becomes "-1427.55". Without a usable
/// section (empty or invalid pattern, an empty positive section, a section
/// of text only) the general form's 15 significant digits, written out in
/// full. Empty for values that are not finite.
/// Formats through NumberPattern(pattern).plain(value).
QString formatPlain(QStringView pattern, double value);

/// `pattern` with at least `decimals` required decimals in each section that
/// shows a number ("￥,0" -> "￥,0.00", "0.0#" -> "0.00", "0.000" as it is):
/// money keeps its cents in files whatever the locale's currency digits.
/// An invalid pattern (open quote, more than three sections) is returned as
/// it is.
QString withMinimumDecimals(QStringView pattern, int decimals);

/// Quick validity check for patterns read from files: false when the pattern
/// has an unterminated quote or more than three sections.
bool isValidPattern(QStringView pattern);

} // namespace qelvan::format
