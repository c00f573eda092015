/*
 * Turns a writer's progress calls into a progress box that is built only when first needed.
 * Nothing shows until the save has run for the delay. After that the box is created once and
 * updated at most every kPumpMs. Event processing lets the cancel button, Esc, or the host hiding
 * the box set m_cancelled.
 */
#include "SaveProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace qelvan::report {

namespace {

// Often enough that the box answers at once, rarely enough to cost the save
// nothing to speak of.
constexpr qint64 kPumpMs = 40;

// Function-local static, so the test seam and every SaveProgress share one value: 500 ms unless
// setSaveProgressDelay changed it.
int& delayMs()
{
    static int ms = 500;
    return ms;
}

} // namespace

void detail::setSaveProgressDelay(int ms)
{
    delayMs() = ms;
}

SaveProgress::SaveProgress(QWidget* owner, const QString& what) : m_owner(owner), m_what(what)
{
    m_clock.start();
}

SaveProgress::~SaveProgress()
{
    delete m_box.data();
}

QProgressDialog* SaveProgress::box() const
{
    return m_shown ? m_box.data() : nullptr;
}

bool SaveProgress::operator()(int done, int total)
{
    if (m_cancelled)
        return false;
    const qint64 now = m_clock.elapsed();
    // Example with the defaults: a call at 300 ms returns true with nothing shown. Once the box
    // shows, a call 25 ms after the last update is skipped. A call with done == total is not
    // skipped.
    if (now < delayMs() || (m_shown && now - m_lastMs < kPumpMs && done < total))
        return true;
    m_lastMs = now;
    if (!m_box) {
        auto* box = new QProgressDialog(m_owner);
        box->setObjectName(QStringLiteral("saveProgress"));
        box->setWindowTitle(QStringLiteral("系统提示"));
        box->setCancelButtonText(QStringLiteral("取消"));
        box->setWindowModality(Qt::ApplicationModal);
        box->setAutoClose(false);
        box->setAutoReset(false);
        box->setMinimumDuration(0);
        box->setMinimumWidth(300);
        // The box is the connection's context object, so the connection ends with the box, which
        // the destructor deletes.
        QObject::connect(box, &QProgressDialog::canceled, box, [this] { m_cancelled = true; });
        m_box = box;
    }
    m_box->setMaximum(total);
    m_box->setLabelText(QStringLiteral("正在保存%1，请稍候……\n第 %2 页，共 %3 页").arg(m_what).arg(done).arg(total));
    m_box->setValue(done);
    if (!m_shown) {
        m_box->show();
        m_shown = true;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Hidden by someone else (the host closing its window): stop as well.
    if (!m_box || !m_box->isVisible())
        m_cancelled = true;
    return !m_cancelled;
}

} // namespace qelvan::report
