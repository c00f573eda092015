#pragma once
// How large a page and what is on it may be and still be shown, printed and
// saved: the bounds within which templates and prepared-report files are
// read, so that neither can make a page that cannot be drawn in reasonable
// time and memory, or that a printer or a PDF file cannot take.

namespace qelvan::report {

/// Each side of the paper, in millimetres: PDF pages end at 200 inches
/// (5080 mm), and the preview sizes its page in pixels from it.
inline constexpr double maxPaperMm = 5000;
/// A font's size in points.
inline constexpr double maxPointSize = 1000;
/// A frame line's width in millimetres.
inline constexpr double maxFrameWidthMm = 50;
/// A font family's name, in characters.
inline constexpr int maxFontFamilyChars = 1024;

} // namespace qelvan::report
