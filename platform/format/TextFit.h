#pragma once
// How a line of text goes into a box too narrow for it, the same on screen,
// on paper and in PDF files: a number never loses digits unnoticed.
//
// - It fits: drawn as it is.
// - It holds a digit (capital numerals such as 壹 count): drawn smaller,
//   just small enough to fit, down to a smallest size. A number that does
//   not fit even then is replaced by an overflow mark ("###", as
//   spreadsheets do), never shown with digits cut off; a label with a
//   number in it is shrunk that far and then cut with an ellipsis.
// - Other text (names): cut with an ellipsis ("云烟（软珍…") at a character
//   boundary, never in the middle of a character.
//
// Pure logic over a measuring function, so the painters and the tests share
// it.

#include <QString>

#include <functional>

namespace qelvan::format {

struct FittedText {
    enum class Kind { Whole, Shrunk, Elided, Overflow };
    Kind kind = Kind::Whole;
    QString text;         ///< what to draw
    double scale = 1.0;   ///< font size to draw it in, relative to the box's
};

/// The width of `text` drawn with the box's font scaled by `scale`.
using TextWidth = std::function<double(const QString& text, double scale)>;

/// Fits one line into `room` (the same units as `width`). `minScale`
/// (0 < minScale <= 1) is the smallest font size allowed, relative to the
/// box's.
FittedText fitLine(const QString& text, double room, double minScale, const TextWidth& width);

/// True for a text that is a number as displayed: digits with signs,
/// separators, blanks, a currency symbol, a percent sign, parentheses or an
/// exponent ("-￥1,234.50", " 12.50", "1.5E+20", "(3.00)"), or an amount in
/// capital numerals ("壹仟零伍元整").
bool isNumberText(const QString& text);

} // namespace qelvan::format
