/*
 * Holds a prepared report's pages either in a vector shared between copies or as a PageSource that
 * lays each page out when asked. addPage drops the source and setPageSource drops the pages, so at
 * most one of the two is set. The styles are kept apart and survive both switches.
 */
#include "PreparedReport.h"

#include <stdexcept>

namespace qelvan::report {

int PreparedReport::pageCount() const
{
    if (m_source)
        return m_source->pageCount();
    // With neither pages nor a source, as on a fresh report or after clear, the report has no
    // pages.
    return m_pages ? int(m_pages->size()) : 0;
}

PreparedPage PreparedReport::page(int index) const
{
    if (m_source)
        return m_source->page(index);
    if (!m_pages || index < 0 || index >= int(m_pages->size()))
        throw std::out_of_range("no such page");
    return (*m_pages)[size_t(index)];
}

PreparedPage& PreparedReport::addPage(QSizeF paper)
{
    m_source.reset();
    if (!m_pages)
        m_pages = std::make_shared<std::vector<PreparedPage>>();
    else if (m_pages.use_count() > 1)   // a copy shares these pages: it keeps them as they are
        m_pages = std::make_shared<std::vector<PreparedPage>>(*m_pages);
    m_pages->emplace_back();
    m_pages->back().paper = paper;
    return m_pages->back();
}

void PreparedReport::setPageSource(std::shared_ptr<const PageSource> source)
{
    m_pages.reset();
    m_source = std::move(source);
}

int PreparedReport::internStyle(const ItemStyle& style)
{
    // A report has a handful of looks; a linear search beats hashing colours.
    for (size_t i = 0; i < m_styles.size(); ++i)
        if (m_styles[i] == style)
            return int(i);
    m_styles.push_back(style);
    // New styles are appended, so indices handed out earlier stay valid.
    return int(m_styles.size() - 1);
}

void PreparedReport::clear()
{
    m_source.reset();
    m_pages.reset();
    m_styles.clear();
}

} // namespace qelvan::report
