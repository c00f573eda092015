#include "Preparer.h"

#include "DataLink.h"
#include "ReportError.h"
#include "TextExpression.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace qelvan::report {

namespace {

struct CompiledObject {
    const TextObject* object = nullptr;
    CompiledText text;
    int style = 0;
    bool drawsEmpty = false;      // a frame or fill shows even without text
    bool usesPageCount = false;   // kept even when empty, as it always was
};

struct CompiledBand {
    const Band* band = nullptr;
    std::vector<CompiledObject> objects;
    double height() const { return band->height; }
};

// Which rows each page holds, from the row count and the band heights alone.
struct Plan {
    int rows = 0;
    int firstPageRows = 0;      // rows on page 1
    int perPage = 0;            // rows on each later page but the last
    int rowPages = 1;           // pages that hold rows, or page 1 when none do
    bool summaryAlone = false;  // the summary starts a page of its own
    int pageCount() const { return rowPages + (summaryAlone ? 1 : 0); }
};

struct PageSpec {
    bool columnHeader = true;
    int firstRow = 0;
    int rowCount = 0;
    bool summary = false;
};

class Layout : public PageSource {
public:
    Layout(const PrepareInput& input, PreparedReport& styles) : m_t(*input.layout)
    {
        compile(input, styles);
        m_limit = m_t.paper.height() - m_t.margins.bottom() - (m_footer ? m_footer->height() : 0);
        if (m_data) {
            m_link->first();
            plan(m_link->rowCount());
            m_link->finishWalk();
        } else {
            plan(0);
        }
    }

    int pageCount() const override { return m_plan.pageCount(); }

    PreparedPage page(int index) const override
    {
        if (index < 0 || index >= pageCount())
            throw std::out_of_range("no such page");
        for (const auto& [number, page] : m_recent)
            if (number == index)
                return *page;
        // The preview asks for the page it shows more than once (drawing,
        // finding, zooming); a few stay at hand.
        if (m_recent.size() == 3)
            m_recent.erase(m_recent.begin());
        m_recent.emplace_back(index, std::make_shared<const PreparedPage>(layOut(index)));
        return *m_recent.back().second;
    }

private:
    void compile(const PrepareInput& input, PreparedReport& styles)
    {
        CompileContext context;
        context.printTime = input.printTime;
        context.findLink = [&input](const QString& name) -> const DataLink* {
            return input.findLink ? input.findLink(name) : nullptr;
        };
        m_bands.reserve(m_t.bands.size());
        for (const Band& band : m_t.bands) {
            if (band.kind == BandKind::Data && !context.findLink(band.dataLink))
                throw ReportError(QStringLiteral("报表数据区域的数据连接“%1”不存在").arg(band.dataLink));
            CompiledBand cb;
            cb.band = &band;
            for (const TextObject& object : band.objects) {
                CompiledObject co;
                co.object = &object;
                co.text = compileText(object, context);
                co.style = styles.internStyle(object.style);
                co.usesPageCount = co.text.usesPageCount();
                co.drawsEmpty = object.style.frameSides != FrameNone || object.style.fill.isValid();
                cb.objects.push_back(std::move(co));
            }
            m_bands.push_back(std::move(cb));
        }
        for (const CompiledBand& cb : m_bands) {
            switch (cb.band->kind) {
            case BandKind::Title: m_title = &cb; break;
            case BandKind::PageHeader: m_pageHeader = &cb; break;
            case BandKind::ColumnHeader: m_columnHeader = &cb; break;
            case BandKind::Data: m_data = &cb; break;
            case BandKind::Summary: m_summary = &cb; break;
            case BandKind::PageFooter: m_footer = &cb; break;
            }
        }
        if (m_data)
            m_link = input.findLink(m_data->band->dataLink);
    }

    // Where the body of a page starts: under the title (first page only),
    // the page header and, unless the page is the summary's alone, the
    // column header. Added up as the bands are placed, so the rows fall
    // exactly where placing them one by one puts them.
    double bodyTop(bool firstPage, bool columnHeader) const
    {
        double y = m_t.margins.top();
        if (firstPage && m_title)
            y += m_title->height();
        if (m_pageHeader)
            y += m_pageHeader->height();
        if (columnHeader && m_columnHeader)
            y += m_columnHeader->height();
        return y;
    }

    // A band that would reach into the footer's place goes to a new page,
    // unless it is the first of its page.
    bool overflows(double y, double height, double top) const { return y + height > m_limit + 1e-9 && y > top; }

    // Rows, up to `most`, that fit on a page whose body starts at `top`;
    // `end` is where the last of them ends.
    int rowsThatFit(double top, int most, double& end) const
    {
        const double height = m_data->height();
        double y = top;
        int rows = 0;
        while (rows < most && !overflows(y, height, top)) {
            y += height;
            ++rows;
        }
        end = y;
        return rows;
    }

    void plan(int rows)
    {
        m_plan = Plan();
        m_plan.rows = rows;
        const double firstTop = bodyTop(true, true);
        double end = firstTop;
        double lastTop = firstTop;
        if (m_data) {
            m_plan.firstPageRows = rowsThatFit(firstTop, rows, end);
            const int rest = rows - m_plan.firstPageRows;
            if (rest > 0) {
                // Every later page starts alike, so all but the last hold the
                // same number of rows.
                lastTop = bodyTop(false, true);
                m_plan.perPage = rowsThatFit(lastTop, rest, end);
                m_plan.rowPages = 1 + (rest + m_plan.perPage - 1) / m_plan.perPage;
                if (m_plan.rowPages > 2)
                    rowsThatFit(lastTop, rest - (m_plan.rowPages - 2) * m_plan.perPage, end);
            }
        }
        m_plan.summaryAlone = m_summary && overflows(end, m_summary->height(), lastTop);
    }

    PageSpec specOf(int index) const
    {
        PageSpec spec;
        if (index >= m_plan.rowPages) {   // the summary's own page
            spec.columnHeader = false;
            spec.firstRow = m_plan.rows;
            spec.summary = true;
            return spec;
        }
        spec.firstRow = index == 0 ? 0 : m_plan.firstPageRows + (index - 1) * m_plan.perPage;
        spec.rowCount = index == 0 ? m_plan.firstPageRows
                                   : std::min(m_plan.perPage, m_plan.rows - spec.firstRow);
        spec.summary = m_summary && !m_plan.summaryAlone && index == m_plan.rowPages - 1;
        return spec;
    }

    // Bands other than the data band read the data link's fields at the row
    // nearest to them: headers at the page's first row, the footer and the
    // summary at the last row printed so far.
    void standOn(int row) const
    {
        if (m_link && m_plan.rows > 0)
            m_link->seek(std::clamp(row, 0, m_plan.rows - 1));
    }

    PreparedPage layOut(int index) const
    {
        const PageSpec spec = specOf(index);
        const int number = index + 1;
        PreparedPage page;
        page.paper = m_t.paper;
        double y = m_t.margins.top();
        // "[@row]" outside the data band: the rows printed so far.
        standOn(spec.firstRow);
        if (index == 0 && m_title)
            put(page, *m_title, y, number, spec.firstRow);
        if (m_pageHeader)
            put(page, *m_pageHeader, y, number, spec.firstRow);
        if (spec.columnHeader && m_columnHeader)
            put(page, *m_columnHeader, y, number, spec.firstRow);
        for (int r = spec.firstRow; r < spec.firstRow + spec.rowCount; ++r) {
            m_link->seek(r);
            put(page, *m_data, y, number, r + 1);
        }
        const int printed = spec.firstRow + spec.rowCount;
        standOn(printed - 1);
        if (spec.summary)
            put(page, *m_summary, y, number, printed);
        if (m_footer) {
            y = m_limit;
            put(page, *m_footer, y, number, printed);
        }
        if (m_link)
            m_link->finishWalk();
        return page;
    }

    void put(PreparedPage& page, const CompiledBand& band, double& y, int number, int row) const
    {
        const QPointF origin(m_t.margins.left(), y);
        for (const CompiledObject& co : band.objects) {
            PreparedItem item;
            const std::vector<TextSegment>& segments = co.text.segments;
            if (co.text.isConstant()) {
                if (!segments.empty())
                    item.text = segments[0].text;
            } else {
                for (const TextSegment& s : segments)
                    item.text += segmentText(s, co.text.pattern, number, pageCount(), row);
            }
            if (item.text.isEmpty() && !co.drawsEmpty && !co.usesPageCount)
                continue;
            item.rect = co.object->rect.translated(origin);
            item.style = co.style;
            item.object = co.object->name;
            page.items.push_back(std::move(item));
        }
        y += band.height();
    }

    // The template is the report's own copy: the compiled objects point into it.
    const ReportTemplate m_t;
    std::vector<CompiledBand> m_bands;
    const CompiledBand* m_title = nullptr;
    const CompiledBand* m_pageHeader = nullptr;
    const CompiledBand* m_columnHeader = nullptr;
    const CompiledBand* m_data = nullptr;
    const CompiledBand* m_summary = nullptr;
    const CompiledBand* m_footer = nullptr;
    DataLink* m_link = nullptr;
    double m_limit = 0;
    Plan m_plan;
    mutable std::vector<std::pair<int, std::shared_ptr<const PreparedPage>>> m_recent;
};

} // namespace

PreparedReport prepareReport(const PrepareInput& input)
{
    PreparedReport out;
    out.setPageSource(std::make_shared<Layout>(input, out));
    return out;
}

} // namespace qelvan::report
