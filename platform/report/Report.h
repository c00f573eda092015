#pragma once
// The report component: a template loaded from a file, the data links it
// may bind to, preparation into pages and the modal preview.
//
//   Report report(QStringLiteral("frReportYKDJ"));
//   report.addDataLink(&link);                 // link named "frDBDataSet1"
//   if (!report.loadFromFile(path)) { /* no such file */ }
//   setVariable(QStringLiteral("gsmc"), company);
//   report.showReport();                       // prepare, then preview
//
// Errors the engine finds itself (an unreadable template, an error in an
// expression) are shown in the engine's own message box and the call goes
// on as far as it sensibly can; nothing here throws.

#include "PreparedReport.h"
#include "ReportTemplate.h"

#include <QString>

#include <optional>
#include <vector>

namespace qelvan::report {

class DataLink;

class Report {
public:
    explicit Report(QString name = {});
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    const QString& name() const { return m_name; }

    /// Links are found by name when the report is prepared; a link with the
    /// same name replaces the earlier one. Links are not owned and must stay
    /// alive while they are attached. Adding or removing one drops the
    /// prepared pages.
    void addDataLink(DataLink* link);
    void removeDataLink(DataLink* link);

    /// Loads a template file. Returns false only when the file does not
    /// exist. A file that exists but cannot be read (among them anything
    /// but a regular file, and a file over maxTemplateBytes, which are
    /// refused before a byte is read) is reported in the engine's message
    /// box, returns true, and leaves the report without a layout, so
    /// preparing it gives no page.
    bool loadFromFile(const QString& path);
    /// Replaces the layout directly (tests, generated reports).
    void setLayout(ReportTemplate layout);
    bool hasLayout() const { return m_layout.has_value(); }
    const ReportTemplate* layout() const { return m_layout ? &*m_layout : nullptr; }

    /// Prepares the pages over the data links, reading variables and the
    /// print date now: counts the data band's rows and the pages, and leaves
    /// the link on its last row. Each page is laid out from the links when
    /// it is first shown, found, printed or saved, so the links' rows must
    /// stay as they are while the prepared report is in use. On an error in
    /// an expression the engine's message box names the object and the
    /// expression, and no page is kept. Returns whether any page was prepared.
    bool prepare();
    const PreparedReport& prepared() const { return m_prepared; }

    /// Shows the prepared pages in the modal preview and returns when it is
    /// closed; returns false without showing anything when there is no page.
    bool showPreparedReport();
    /// prepare(), then showPreparedReport() when a page was prepared.
    bool showReport();

private:
    DataLink* findLink(const QString& name) const;

    QString m_name;
    std::vector<DataLink*> m_links;
    std::optional<ReportTemplate> m_layout;
    PreparedReport m_prepared;
};

} // namespace qelvan::report
