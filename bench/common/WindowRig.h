#pragma once
// The sales window as a clerk has it open: the host's session on an embedded
// data folder, the data module and the window shown at its designed size,
// the dates and the company chosen, and a current folder holding the default
// report template. Message boxes abort the benchmark: none is expected.

#include "DatePicker.h"
#include "SummaryGrid.h"
#include "qelvan_dm.h"
#include "qelvan_main.h"

#include "app/MessageBox.h"
#include "db/Query.h"
#include "grid/GridModel.h"

#include <qelvan/backends.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace qelvan::bench {

/// Offscreen unless a platform is chosen; call before QApplication.
inline void offscreenByDefault()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

class WindowRig {
public:
    /// `hostDatabase` is the folder's vuq.db; `templateFile` the report template to print with.
    WindowRig(const QString& hostDatabase, const QString& templateFile, const QString& companyCode)
        : m_previous(QDir::currentPath())
    {
        app::setMessageHook([](const app::MessageRequest& r) {
            std::fprintf(stderr, "unexpected message box: %s\n", r.text.toUtf8().constData());
            std::abort();
        });
        QFile::copy(templateFile, m_work.filePath(QStringLiteral("vuq_xstgjfp1.frf")));
        QDir::setCurrent(m_work.path());
        m_session.add("VUQ", openEmbeddedDatabase(hostDatabase.toStdString(), true));
        db::setDefaultSession(&m_session);
        dll_params = QStringList{companyCode};
        m_data = std::make_unique<Tdm>();
        m_window = std::make_unique<TFm_Main>(*m_data);
        m_window->resize(780, 490);
        m_window->show();
        QApplication::processEvents();
    }

    ~WindowRig()
    {
        m_window.reset();
        m_data.reset();
        db::setDefaultSession(nullptr);
        app::setMessageHook({});
        QDir::setCurrent(m_previous);
    }

    TFm_Main& window() { return *m_window; }
    Tdm& data() { return *m_data; }
    Database& database() { return m_session.database("VUQ"); }

    /// Sets the range and the company the next Query runs for.
    void choose(const QString& company, const QDate& start, const QDate& end)
    {
        const int index = m_window->cob_gsmc->findText(company);
        if (index < 0) {
            std::fprintf(stderr, "no company %s in the list\n", company.toUtf8().constData());
            std::abort();
        }
        m_window->cob_gsmc->setCurrentIndex(index);
        m_window->dtp_qssj->setDate(start);
        m_window->dtp_zzsj->setDate(end);
    }

    /// The Query button, then the window drawn as the screen would.
    int query()
    {
        m_window->SB_locate->click();
        (void)m_window->grab();
        return m_data->qry_xstgjfp1->recordCount();
    }

private:
    QTemporaryDir m_work;
    QString m_previous;
    SimpleSession m_session;
    std::unique_ptr<Tdm> m_data;
    std::unique_ptr<TFm_Main> m_window;
};

} // namespace qelvan::bench
