#include "QueryProgress.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qelvan::ui {

namespace {

// How often the box's events are handled while it shows: often enough that
// it answers at once, rarely enough to cost the statement nothing to speak of.
constexpr qint64 kPumpMs = 30;

} // namespace

QueryProgress::QueryProgress(QWidget& window, std::chrono::milliseconds delay)
    : m_window(window), m_delayMs(delay.count())
{
}

QueryProgress::~QueryProgress()
{
    hideBox();
    delete m_box.data();
}

QDialog* QueryProgress::box() const
{
    return m_shown ? m_box.data() : nullptr;
}

void QueryProgress::started()
{
    m_running = true;
    m_cancelled = false;
    m_shown = false;
    m_clock.start();
}

bool QueryProgress::proceed()
{
    if (m_cancelled || !m_running)
        return !m_cancelled;
    const qint64 now = m_clock.elapsed();
    if (!m_shown) {
        if (now < m_delayMs)
            return true;
        showBox();
        m_lastPumpMs = now - kPumpMs;
    }
    if (now - m_lastPumpMs >= kPumpMs) {
        m_lastPumpMs = now;
        showTime(now);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Hidden by someone else (the host closing its window, or ours):
        // stop as well.
        if (!m_box || !m_box->isVisible() || (m_windowShown && !m_window.isVisible()))
            m_cancelled = true;
    }
    return !m_cancelled;
}

void QueryProgress::finished() noexcept
{
    m_running = false;
    hideBox();
}

void QueryProgress::showBox()
{
    if (!m_box) {
        auto* box = new QDialog(&m_window, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
        box->setObjectName(QStringLiteral("QueryProgressBox"));
        box->setWindowTitle(QStringLiteral("系统提示"));
        box->setAccessibleName(QStringLiteral("正在查询"));
        box->setWindowModality(Qt::ApplicationModal);
        box->setFont(m_window.font());
        auto* text = new QLabel(QStringLiteral("正在查询，请稍候……"), box);
        m_time = new QLabel(box);
        auto* busy = new QProgressBar(box);
        busy->setRange(0, 0);   // no end is known: it only shows that work goes on
        busy->setTextVisible(false);
        auto* cancel = new QPushButton(QStringLiteral("取消"), box);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        cancel->setAccessibleName(QStringLiteral("取消查询"));
        cancel->setAutoDefault(false);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(cancel);
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(text);
        layout->addWidget(m_time);
        layout->addWidget(busy);
        layout->addLayout(buttons);
        box->setMinimumWidth(260);
        // Esc, the button and closing the box all reject it.
        QObject::connect(cancel, &QPushButton::clicked, box, &QDialog::reject);
        QObject::connect(box, &QDialog::rejected, box, [this] { m_cancelled = true; });
        m_box = box;
    }
    showTime(m_clock.elapsed());
    m_shown = true;
    m_windowShown = m_window.isVisible();
    // The query's busy cursor would sit over the 取消 button as well.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        m_cursorSet = true;
    }
    m_box->show();
    m_box->activateWindow();
}

void QueryProgress::hideBox() noexcept
{
    if (m_cursorSet) {
        QGuiApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
    if (m_shown && m_box)
        m_box->hide();
    m_shown = false;
}

void QueryProgress::showTime(qint64 elapsedMs)
{
    if (m_time)
        m_time->setText(QStringLiteral("已用时 %1 秒").arg(elapsedMs / 1000));
}

} // namespace qelvan::ui
