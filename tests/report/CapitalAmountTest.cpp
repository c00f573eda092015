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
        {0.50, "伍角"},                           // nothing after 角
        {10, "壹拾元整"},                         // a leading ten is 壹拾
        {10.01, "壹拾元零壹分"},                  // 角 zero, 分 not: 零 after 元
        {100000.01, "壹拾万元零壹分"},
        {1680.32, "壹仟陆佰捌拾元叁角贰分"},      // trailing zeros of the yuan part make no 零
        {107000.53, "壹拾万零柒仟元伍角叁分"},    // the zero between 拾万 and 柒仟
        {325.04, "叁佰贰拾伍元零肆分"},
        {1000000000.10, "壹拾亿元壹角"},
        {-1680.32, "负壹仟陆佰捌拾元叁角贰分"},
        {-0.05, "负伍分"},
        {1010, "壹仟零壹拾元整"},                 // a ten inside keeps its 壹 too
        {100000001, "壹亿零壹元整"},              // one 零 across an empty 万 group
        {101000000, "壹亿零壹佰万元整"},
        {2468013.57, "贰佰肆拾陆万捌仟零壹拾叁元伍角柒分"},
        {999999999999.99, "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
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
    EXPECT_EQ(capitalAmount(1e12), std::nullopt);   // 壹万亿 is beyond 仟亿
    EXPECT_EQ(capitalAmount(-1e12), std::nullopt);
    EXPECT_EQ(capitalAmount(std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(capitalAmount(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}

} // namespace
