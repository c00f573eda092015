#pragma once
// The prepared report: pages of positioned texts. Screen, printer and PDF all
// draw this model, and tests read it instead of pixels.
//
// Pages are laid out once their number is known and then drawn by whoever
// asks: a report prepared over its data links knows how many pages it has
// and lays each one out when it is asked for, so a preview shows page 1 at
// once and PDF, printing, find and save walk the pages one at a time without
// holding them all. A report read from a file (or built by hand) holds its
// pages. Copies are cheap: they share the pages or their source.

#include "ItemStyle.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

namespace qelvan::report {

struct PreparedItem {
    QRectF rect;        ///< millimetres from the paper's top-left corner
    QString text;
    int style = 0;      ///< index into PreparedReport::styles()
    QString object;     ///< the template object it came from
};

struct PreparedPage {
    QSizeF paper{210, 297};   ///< millimetres
    std::vector<PreparedItem> items;
};

/// Lays out the pages of a prepared report when they are asked for.
class PageSource {
public:
    virtual ~PageSource() = default;
    virtual int pageCount() const = 0;
    /// 0-based; throws std::out_of_range outside the pages.
    virtual PreparedPage page(int index) const = 0;
};

class PreparedReport {
public:
    bool isEmpty() const { return pageCount() == 0; }
    int pageCount() const;
    /// The page, laid out now when it comes from a source: keep the copy
    /// for as long as it is drawn. Throws std::out_of_range outside the pages.
    PreparedPage page(int index) const;
    /// Appends a page to a report that holds its pages (a file read back, a
    /// report built by hand); not for one with a page source.
    PreparedPage& addPage(QSizeF paper);
    /// From now on the pages come from `source`; the styles stay.
    void setPageSource(std::shared_ptr<const PageSource> source);

    const std::vector<ItemStyle>& styles() const { return m_styles; }
    const ItemStyle& styleOf(const PreparedItem& item) const { return m_styles.at(size_t(item.style)); }
    /// The index of an equal style, added when new.
    int internStyle(const ItemStyle& style);

    void clear();

private:
    std::shared_ptr<const PageSource> m_source;
    std::shared_ptr<std::vector<PreparedPage>> m_pages;
    std::vector<ItemStyle> m_styles;
};

} // namespace qelvan::report
