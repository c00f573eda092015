/*
 * Holds a report's template, the links it binds to, and the pages prepared from them. Every change
 * to the links or the layout clears the prepared pages. prepare() hands prepareReport the layout,
 * a case-insensitive link lookup and the current time. showPreparedReport() then runs the modal
 * preview over those pages, or hands the preview to the preview hook.
 */
#include "Report.h"

#include "DataLink.h"
#include "EngineMessage.h"
#include "Fonts.h"
#include "Preparer.h"
#include "PreviewWindow.h"
#include "ReportError.h"
#include "ReportHooks.h"
#include "TemplateReader.h"

#include "app/Application.h"
#include "app/Clock.h"

#include <QApplication>
#include <QFileInfo>

#include <algorithm>

namespace qelvan::report {

Report::Report(QString name) : m_name(std::move(name))
{
    installFontSubstitutions();
}

Report::~Report() = default;

void Report::addDataLink(DataLink* link)
{
    if (!link)
        return;
    // Drops the same pointer and any link whose name matches regardless of case, so "frDBDataSet1"
    // replaces "FRDBDATASET1" and each name is held once.
    m_links.erase(std::remove_if(m_links.begin(), m_links.end(),
                                 [&](DataLink* l) { return l == link || l->name().compare(link->name(), Qt::CaseInsensitive) == 0; }),
                  m_links.end());
    m_links.push_back(link);
    // Prepared pages read the links they were prepared over.
    m_prepared.clear();
}

void Report::removeDataLink(DataLink* link)
{
    m_links.erase(std::remove(m_links.begin(), m_links.end(), link), m_links.end());
    m_prepared.clear();
}

DataLink* Report::findLink(const QString& name) const
{
    for (DataLink* l : m_links)
        if (l->name().compare(name, Qt::CaseInsensitive) == 0)
            return l;
    return nullptr;
}

bool Report::loadFromFile(const QString& path)
{
    const QFileInfo info(path);
    // A missing path or a directory returns before anything is cleared, so the earlier layout and
    // pages survive.
    if (!info.exists() || info.isDir())
        return false;
    m_prepared.clear();
    m_layout.reset();
    try {
        // When the read throws, m_layout stays reset from just above, so the report is left
        // without a layout.
        m_layout = readTemplateFile(path);
    } catch (const ReportError& e) {
        showEngineError(nullptr, e.message());
    }
    return true;
}

void Report::setLayout(ReportTemplate layout)
{
    m_prepared.clear();
    m_layout = std::move(layout);
}

bool Report::prepare()
{
    // Cleared first, so a failed prepare, or one without a layout, leaves no stale pages behind.
    m_prepared.clear();
    if (!m_layout)
        return false;
    PrepareInput input;
    input.layout = &*m_layout;
    // The lookup goes through this Report, so links added before prepare() are the ones found.
    input.findLink = [this](const QString& name) { return findLink(name); };
    input.printTime = app::now();
    try {
        m_prepared = prepareReport(input);
    } catch (const ReportError& e) {
        m_prepared.clear();
        showEngineError(nullptr, e.message());
        return false;
    }
    // A preparation that throws nothing but yields no page also counts as a failure.
    return !m_prepared.isEmpty();
}

bool Report::showPreparedReport()
{
    if (m_prepared.isEmpty())
        return false;
    // Owned by the host window, as the engine's message boxes are.
    PreviewWindow preview(m_prepared, nullptr, m_layout ? m_layout->name : QString());
    app::Application::instance().adopt(&preview);
    // Over the window the user asked from (the plug-in's, which runs modally).
    const QWidget* inUse = QApplication::activeModalWidget();
    preview.placeOver(inUse ? inUse : QApplication::activeWindow());
    // When a hook is set it receives the preview in place of exec(). The preview is a local, so it
    // is destroyed when this call returns.
    if (const auto& hook = detail::previewHook())
        hook(preview);
    else
        preview.exec();
    return true;
}

bool Report::showReport()
{
    // showPreparedReport runs only when prepare() succeeded.
    return prepare() && showPreparedReport();
}

} // namespace qelvan::report
