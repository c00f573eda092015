#pragma once
// Amounts of money written out the way cheques, invoices and vouchers write
// them in capital numerals (人民币大写), so that no digit can be altered:
// 零壹贰叁肆伍陆柒捌玖 with the units 拾佰仟万亿 and 元角分.

#include <QString>

#include <optional>

namespace qelvan::report {

/// `value` rounded half away from zero to the cent as the number patterns
/// round (format/NumberFormat.h), so the text matches a total shown with two
/// decimals, then:
/// - every digit with its unit, a ten at the start written 壹拾 (壹拾元整);
/// - 万 every four digits and 亿 every eight, the number of 亿 counted with
///   万 again (壹万亿元整, 壹万贰仟叁佰肆拾伍亿元整), up to 仟万亿;
/// - one 零 for a run of zeros inside the yuan part (壹拾万零柒仟元), none
///   for the zeros it ends with (壹仟陆佰捌拾元);
/// - 整 after 元 or 角 when there is no 分 (壹佰元整, 壹佰元壹角整); 零 after
///   元 when 角 is zero and 分 is not (叁佰贰拾伍元零肆分);
/// - below one yuan the yuan part is left out (伍分, 伍角整), zero is 零元整;
/// - a negative amount is prefixed 负 (one that rounds to zero is not).
/// Nothing for values that are not finite or whose yuan part needs more than
/// sixteen digits (壹亿亿 and beyond).
std::optional<QString> capitalAmount(double value);

} // namespace qelvan::report
