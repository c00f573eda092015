/*
 * Tests fitLine, which fits one line of text into a given width, and isNumberText, which tells
 * number texts apart from other text. The width callback makes every character one unit wide times
 * the scale, so each expected result can be counted by hand. Each case states the kind of fit and
 * the text drawn, the drawn width must stay within the room, and shrunk text must never go below
 * the 0.5 scale passed to fitLine.
 */
#include "format/TextFit.h"

#include <gtest/gtest.h>

using namespace qelvan::format;

namespace {

// Every character one unit wide at full size, scaled with the font.
double unitWidth(const QString& text, double scale)
{
    // QString::size counts UTF-16 units, so a combining accent such as U+0301 counts as a unit of
    // its own.
    return text.size() * scale;
}

TEST(TextFit, NumbersShrinkOrOverflowAndTextIsCutVisibly)
{
    using Kind = FittedText::Kind;
    // "116999999999752.50" is 18 units: a room of 12 needs a scale of 12/18, about 0.67, which is
    // above 0.5, so the number shrinks; a room of 5 would need 5/18, about 0.28, so it overflows
    // to five '#'.
    const struct {
        const char* name;
        QString text;
        double room;
        Kind kind;
        QString drawn;
    } cases[] = {
        {"fits", QStringLiteral("￥15,431.25"), 10, Kind::Whole, QStringLiteral("￥15,431.25")},
        {"number shrinks", QStringLiteral("116999999999752.50"), 12, Kind::Shrunk, QStringLiteral("116999999999752.50")},
        {"too small even shrunk", QStringLiteral("116999999999752.50"), 5, Kind::Overflow, QStringLiteral("#####")},
        {"label with a number shrinks", QStringLiteral("合计 1,000.00"), 8, Kind::Shrunk, QStringLiteral("合计 1,000.00")},
        {"label with a number, no room", QStringLiteral("合计 1,000.00 元"), 4, Kind::Elided, QStringLiteral("合计 1,00…")},
        {"name", QStringLiteral("云烟软珍品特制"), 5, Kind::Elided, QStringLiteral("云烟软珍…")},
        {"capital numerals shrink", QStringLiteral("大写：壹仟零伍元整"), 6, Kind::Shrunk,
         QStringLiteral("大写：壹仟零伍元整")},
        {"capital amount, no room", QStringLiteral("壹仟零伍元整"), 2, Kind::Overflow, QStringLiteral("##")},
        {"never between a letter and its accent", QStringLiteral("Cafe\u0301 noir"), 5, Kind::Elided,
         QStringLiteral("Caf…")},
        {"no blank before the ellipsis", QStringLiteral("红塔山 软包"), 5, Kind::Elided, QStringLiteral("红塔山…")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FittedText fit = fitLine(c.text, c.room, 0.5, unitWidth);
        EXPECT_EQ(fit.kind, c.kind);
        EXPECT_EQ(fit.text.toStdString(), c.drawn.toStdString());
        EXPECT_LE(unitWidth(fit.text, fit.scale), c.room);
        if (c.kind == Kind::Shrunk) {
            EXPECT_GE(fit.scale, 0.5);
        }
    }
}

TEST(TextFit, NumberTexts)
{
    for (const char16_t* number : {u"-￥1,234.50", u" 12.50", u"1.5E+20", u"(3.00)", u"12%", u"1 234,5", u"负壹拾元零伍分"})
        EXPECT_TRUE(isNumberText(QString::fromUtf16(number))) << QString::fromUtf16(number).toStdString();
    for (const char16_t* text : {u"合计 12.50", u"INF", u"", u"E5", u"第 1 页"})
        EXPECT_FALSE(isNumberText(QString::fromUtf16(text))) << QString::fromUtf16(text).toStdString();
}

} // namespace
