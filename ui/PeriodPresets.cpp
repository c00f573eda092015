/*
 * Gives each preset's start and end as functions of a given today, listed with their button names
 * and captions in one static vector. Each preset pairs two of the small date functions below.
 */
#include "PeriodPresets.h"

namespace qelvan::ui {

namespace {

QDate sameDay(const QDate& today)
{
    return today;
}

QDate firstOfMonth(const QDate& today)
{
    return QDate(today.year(), today.month(), 1);
}

QDate firstOfLastMonth(const QDate& today)
{
    // Stepping back from the 1st avoids a month too short for today's day: 31 March gives 1 March,
    // then 1 February.
    return firstOfMonth(today).addMonths(-1);
}

QDate lastOfLastMonth(const QDate& today)
{
    // The day before the 1st is the previous month's last day, whatever its length: 1 March 2024
    // gives 29 February.
    return firstOfMonth(today).addDays(-1);
}

QDate firstOfQuarter(const QDate& today)
{
    // Integer division maps each month to its quarter's first month: August (8) gives (7 / 3) * 3
    // + 1 = 7, July.
    return QDate(today.year(), (today.month() - 1) / 3 * 3 + 1, 1);
}

QDate firstOfYear(const QDate& today)
{
    return QDate(today.year(), 1, 1);
}

QDate firstOfLastYear(const QDate& today)
{
    return QDate(today.year() - 1, 1, 1);
}

QDate lastOfLastYear(const QDate& today)
{
    return QDate(today.year() - 1, 12, 31);
}

} // namespace

const std::vector<PeriodPreset>& periodPresets()
{
    static const std::vector<PeriodPreset> presets{
        {QStringLiteral("todayButton"), QStringLiteral("今天"), sameDay, sameDay},
        {QStringLiteral("thisMonthButton"), QStringLiteral("本月"), firstOfMonth, sameDay},
        {QStringLiteral("lastMonthButton"), QStringLiteral("上月"), firstOfLastMonth, lastOfLastMonth},
        {QStringLiteral("thisQuarterButton"), QStringLiteral("本季"), firstOfQuarter, sameDay},
        {QStringLiteral("thisYearButton"), QStringLiteral("本年"), firstOfYear, sameDay},
        {QStringLiteral("lastYearButton"), QStringLiteral("上年"), firstOfLastYear, lastOfLastYear},
    };
    return presets;
}

} // namespace qelvan::ui
