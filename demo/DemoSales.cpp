/*
 * Produces the sale lines of one sales view in one link's database. A Simulation, seeded only from
 * the options' seed, the link and the view's table, walks every day from the first date to the end
 * date. Each day it draws lines for the link's companies, adds a small share for other links'
 * companies and the unknown code, and sorts the day by time. It then prices each line for its year
 * and view and hands it to the caller's write function. After the last day come lines on fixed
 * far-off dates for the companies that mainly use the view.
 */
#include "DemoSales.h"

#include "DemoCatalog.h"
#include "DemoRandom.h"
#include "SalesStatements.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace qelvan::demo {

namespace {

// Lines forced onto range ends and far-off dates use this clerk; drawn lines use it nine times in
// ten.
constexpr std::string_view kClerk = "1000";
constexpr std::string_view kOtherClerks[] = {"1001", "1002", "2000"};

// Dates far outside any range a clerk would ask for.
constexpr std::string_view kOutlierDates[] = {
    "1900-01-01 00:00:00", "1999-12-31 23:59:59", "2099-12-31 08:30:00"};

struct SizeProfile {
    int years;
    double linesPerCompanyDay;   // for a full company in the view it mainly uses
};

SizeProfile profile(DemoSize size)
{
    // Large gives five years at 220 expected lines per company-day; every other size gives three
    // years at 6.
    return size == DemoSize::Large ? SizeProfile{5, 220.0} : SizeProfile{3, 6.0};
}

constexpr double kSecondaryViewShare = 0.1;   // the view a company mainly does not use
constexpr double kForeignShare = 0.02;        // lines of companies that live elsewhere
// Carton prices include this tax, so an amount of 117 holds a tax of 117 * 0.17 / 1.17 = 17.
constexpr double kTaxRate = 0.17;

double round2(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// Carton prices rise a little every year.
double cartonPrice(const DemoProduct& product, int year)
{
    // Three percent compound per year from 2020, rounded to whole units and never below 1: a price
    // of 50 becomes 53 in 2022 (50 * 1.0609 = 53.045), and a 1900 line costs 1.
    return std::max(1.0, std::round(product.cartonPrice * std::pow(1.03, year - 2020)));
}

std::string dayText(const QDate& day)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year(), day.month(), day.day());
    return text;
}

std::string timeText(const std::string& day, int second)
{
    char text[32];
    // Second 37230 becomes 10:20:30 (37230 / 3600 = 10, 620 % 60 = 20, 37230 % 60 = 30).
    std::snprintf(text, sizeof text, "%s %02d:%02d:%02d", day.c_str(), second / 3600, second / 60 % 60,
                  second % 60);
    return text;
}

// The view a company's sales are mainly read from is the one the window
// reads for it.
bool mainlyUses(std::string_view company, const SalesView& view)
{
    return sales::storesAmounts(QUtf8StringView(company)) == view.amounts;
}

class ProductPicker {
public:
    // Running sums of the weights: weights 3, 1, 2 give 3, 4, 6.
    ProductPicker()
    {
        int total = 0;
        for (const DemoProduct& product : kDemoProducts) {
            total += product.weight;
            m_cumulative.push_back(total);
        }
    }
    const DemoProduct& pick(DemoRandom& random) const
    {
        const int ticket = random.below(m_cumulative.back());
        // The first running sum above the ticket picks the product: with 3, 4, 6 a ticket of 3
        // picks the second product and a ticket of 5 the third.
        const auto found = std::upper_bound(m_cumulative.begin(), m_cumulative.end(), ticket);
        return kDemoProducts[found - m_cumulative.begin()];
    }

private:
    std::vector<int> m_cumulative;
};

struct DrawnLine {
    int second = 0;   // time of day
    std::string_view company;
    std::string_view clerk;
    const DemoProduct* product = nullptr;
    double quantity = 0;
};

int draws(DemoRandom& random, double expected)
{
    const double whole = std::floor(expected);
    // Expected 2.3 gives 2, plus one when unit() falls below the fraction 0.3.
    return static_cast<int>(whole) + (random.unit() < expected - whole ? 1 : 0);
}

// Mostly a few cartons, now and then a large order or a return.
double quantity(DemoRandom& random)
{
    // Kinds 0-1 give a return, 2-61 give 1-5 cartons, 62-91 give 6-20 cartons and 92-99 give 21-60
    // cartons.
    const int kind = random.below(100);
    if (kind < 2)
        return -random.between(1, 5);
    if (kind < 62)
        return random.between(1, 5);
    if (kind < 92)
        return random.between(6, 20);
    return random.between(21, 60);
}

int secondOfDay(DemoRandom& random)
{
    // One line in a hundred falls at midnight, one at 23:59:59, and the rest between 08:00:00 and
    // 17:59:59.
    const int kind = random.below(100);
    if (kind == 0)
        return 0;
    if (kind == 1)
        return 86399;
    return random.between(8 * 3600, 18 * 3600 - 1);
}

class Simulation {
public:
    Simulation(const DemoOptions& options, std::string_view link, const SalesView& view,
               const std::function<void(const SaleLine&)>& write)
        : m_options(options)
        , m_link(link)
        , m_view(view)
        , m_write(write)
        , m_random(DemoRandom::streamSeed(options.seed, std::string(link) + "/" + std::string(view.table)))
    {
        // Companies of this link with zero volume get no lines at all; companies of other links
        // only get foreign lines.
        for (const DemoCompany& company : kDemoCompanies) {
            if (company.link == link && company.volume > 0)
                m_companies.push_back(&company);
            else if (company.link != link)
                m_foreign.push_back(company.code);
        }
        m_foreign.push_back(kUnknownCompanyCode);
    }

    long long run()
    {
        const SizeProfile size = profile(m_options.size);
        const QDate first = demoFirstDate(m_options.size, m_options.endDate);
        const QDate cancellingDate = demoCancellingDate(m_options.endDate);
        std::vector<DrawnLine> lines;

        for (QDate day = first; day <= m_options.endDate; day = day.addDays(1)) {
            lines.clear();
            const bool edge = day == first || day == m_options.endDate;
            const double weekday = day.dayOfWeek() == Qt::Sunday ? 0.6 : 1.0;
            for (const DemoCompany* company : m_companies) {
                const bool main = mainlyUses(company->code, m_view);
                const double share = company->volume * (main ? 1.0 : kSecondaryViewShare);
                // For a company of volume 0.5 in its secondary view on a Sunday in Small, 6 * 0.05
                // * 0.6 * (0.7 to 1.3) gives about 0.1 to 0.23 expected lines.
                int count = draws(m_random, size.linesPerCompanyDay * share * weekday
                                                * (0.7 + 0.6 * m_random.unit()));
                // At least two lines are needed so that lines[begin] and lines.back() are
                // different lines.
                if (main && edge)
                    count = std::max(count, 2);
                const size_t begin = lines.size();
                for (int i = 0; i < count; ++i)
                    lines.push_back(randomLine(company->code));
                // The first and the last day of the data hold sales at the
                // very first and last second, so range ends are visible.
                if (main && edge) {
                    lines[begin].second = 0;
                    lines[begin].clerk = kClerk;
                    lines.back().second = 86399;
                    lines.back().clerk = kClerk;
                }
            }
            // Foreign lines are about 2% of the day's company lines, so they are drawn only after
            // every company.
            const int foreign = draws(m_random, static_cast<double>(lines.size()) * kForeignShare);
            for (int i = 0; i < foreign; ++i)
                lines.push_back(randomLine(m_foreign[m_random.below(static_cast<int>(m_foreign.size()))]));
            if (day == cancellingDate)
                addCancellingSales(lines);

            // A stable sort keeps draw order among lines with equal seconds, so the output order
            // follows from the seed.
            std::stable_sort(lines.begin(), lines.end(),
                             [](const DrawnLine& a, const DrawnLine& b) { return a.second < b.second; });
            const std::string date = dayText(day);
            for (const DrawnLine& line : lines)
                deliver(line, day.year(), timeText(date, line.second));
        }

        // These lines come after every dated day, whatever their date, including the one in 1900.
        for (const DemoCompany* company : m_companies) {
            if (!mainlyUses(company->code, m_view))
                continue;
            for (std::string_view dateTime : kOutlierDates) {
                DrawnLine line = randomLine(company->code);
                line.clerk = kClerk;
                // The year is read from the date text so the price follows the same yearly rise.
                deliver(line, std::stoi(std::string(dateTime.substr(0, 4))), std::string(dateTime));
            }
        }
        return m_lines;
    }

private:
    DrawnLine randomLine(std::string_view company)
    {
        DrawnLine line;
        line.second = secondOfDay(m_random);
        line.company = company;
        line.clerk = m_random.below(100) < 90 ? kClerk : kOtherClerks[m_random.below(3)];
        line.product = &m_products.pick(m_random);
        line.quantity = quantity(m_random);
        return line;
    }

    void addCancellingSales(std::vector<DrawnLine>& lines) const
    {
        const DemoProduct* product = nullptr;
        for (const DemoProduct& candidate : kDemoProducts)
            if (candidate.code == kCancellingProductCode)
                product = &candidate;
        for (const DemoCancellingSale& sale : kCancellingSales) {
            if (sale.link != m_link || !mainlyUses(sale.company, m_view))
                continue;
            // The purchase at 10:15 and the equal return at 16:40 sum to zero for that company and
            // day.
            lines.push_back({10 * 3600 + 15 * 60, sale.company, kClerk, product, sale.quantity});
            lines.push_back({16 * 3600 + 40 * 60, sale.company, kClerk, product, -sale.quantity});
        }
    }

    void deliver(const DrawnLine& drawn, int year, std::string dateTime)
    {
        const double price = cartonPrice(*drawn.product, year);
        SaleLine line;
        line.product = drawn.product->code;
        line.quantity = drawn.quantity;
        if (m_view.amounts) {
            // With a price of 117 and a quantity of 2, the amount is 234 and the tax is 34; the
            // price view would store 117 / 1.17 = 100.
            line.amount = round2(drawn.quantity * price);
            line.tax = round2(line.amount * kTaxRate / (1.0 + kTaxRate));
        } else {
            line.price = round2(price / (1.0 + kTaxRate));
        }
        line.company = drawn.company;
        line.clerk = drawn.clerk;
        line.dateTime = std::move(dateTime);
        m_write(line);
        ++m_lines;
    }

    // The options and the write function are held by reference, so a Simulation must not outlive
    // the call that built it.
    const DemoOptions& m_options;
    std::string_view m_link;
    SalesView m_view;
    const std::function<void(const SaleLine&)>& m_write;
    DemoRandom m_random;
    std::vector<const DemoCompany*> m_companies;
    std::vector<std::string_view> m_foreign;
    ProductPicker m_products;
    long long m_lines = 0;
};

} // namespace

QDate demoFirstDate(DemoSize size, const QDate& endDate)
{
    // The span covers exactly `years` full years, with endDate as its last day.
    return endDate.addYears(-profile(size).years).addDays(1);
}

QDate demoCancellingDate(const QDate& endDate)
{
    return endDate.addDays(-1);
}

long long simulateSales(const DemoOptions& options, std::string_view link, const SalesView& view,
                        const std::function<void(const SaleLine&)>& write)
{
    // The temporary lives only for this statement, which keeps the referenced arguments valid for
    // the whole run.
    return Simulation(options, link, view, write).run();
}

} // namespace qelvan::demo
