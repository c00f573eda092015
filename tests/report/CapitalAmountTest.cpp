// Amounts in capital numerals, checked against the rules for payment and
// accounting documents; the expected texts are written out from those rules.

#include "ReportFixture.h"

#include "report/CapitalAmount.h"

#include <gtest/gtest.h>

#include <limits>

using qelvan::report::capitalAmount;

namespace {

TEST(CapitalAmount, WritesAmountsAsPaymentDocumentsDo)
{
    struct Case {
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {0, "零元整"},
        {0.05, "伍分"},                           // below one yuan: no 元, no 零
        {0.50, "伍角整"},                         // 整 after 角 as after 元
        {10, "壹拾元整"},                         // a leading ten is 壹拾
        {10.01, "壹拾元零壹分"},                  // 角 zero, 分 not: 零 after 元
        {100000.01, "壹拾万元零壹分"},
        {1680.32, "壹仟陆佰捌拾元叁角贰分"},      // trailing zeros of the yuan part make no 零
        {107000.53, "壹拾万零柒仟元伍角叁分"},    // the zero between 拾万 and 柒仟
        {325.04, "叁佰贰拾伍元零肆分"},
        {1000000000.10, "壹拾亿元壹角整"},
        {100.10, "壹佰元壹角整"},
        {-3.20, "负叁元贰角整"},
        {-1680.32, "负壹仟陆佰捌拾元叁角贰分"},
        {-0.05, "负伍分"},
        {1010, "壹仟零壹拾元整"},                 // a ten inside keeps its 壹 too
        {100000001, "壹亿零壹元整"},              // one 零 across an empty 万 group
        {101000000, "壹亿零壹佰万元整"},
        {2468013.57, "贰佰肆拾陆万捌仟零壹拾叁元伍角柒分"},
        {999999999999.99, "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        // Beyond 仟亿 the number of 亿 is counted with 万 again.
        {1e12, "壹万亿元整"},
        {999999999999.995, "壹万亿元整"},       // rounds up into 万亿
        {-1e12, "负壹万亿元整"},
        {1000000000001, "壹万亿零壹元整"},
        {1000100000000, "壹万零壹亿元整"},
        {1234500000000, "壹万贰仟叁佰肆拾伍亿元整"},   // not 壹万亿贰仟…亿
        {1234567890123.45, "壹万贰仟叁佰肆拾伍亿陆仟柒佰捌拾玖万零壹佰贰拾叁元肆角伍分"},
        {12345678901234.56, "壹拾贰万叁仟肆佰伍拾陆亿柒仟捌佰玖拾万零壹仟贰佰叁拾肆元陆角整"},   // 15 digits, as shown
        {1000000000010000, "壹仟万亿零壹万元整"},
        {9999999999999990, "玖仟玖佰玖拾玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾元整"},
        // Rounded half away from zero on the printed decimal value, as the totals are.
        {2.675, "贰元陆角捌分"},
        {0.004, "零元整"},
        {-0.004, "零元整"},                       // rounds to zero: no 负
        {9.995, "壹拾元整"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(capitalAmount(c.value), std::optional<QString>(QString::fromUtf8(c.expected)));
    }
}

TEST(CapitalAmount, RefusesWhatItCannotWrite)
{
    EXPECT_EQ(capitalAmount(1e16), std::nullopt);   // 壹亿亿 stacks a unit on itself
    EXPECT_EQ(capitalAmount(-1e16), std::nullopt);
    EXPECT_EQ(capitalAmount(std::numeric_limits<double>::max()), std::nullopt);
    EXPECT_EQ(capitalAmount(std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(capitalAmount(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}

} // namespace
