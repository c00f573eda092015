// Preloaded (LD_PRELOAD) into a host that has no way of its own to close the
// plug-in's window: examples/minimal_host waits for a person to press 退出.
// Once the window shows, this prints what it sees and presses 退出 for that
// person, so a test sees the host reach the window and get its call back.
// A message box in the way is printed and closed.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace {

void pressExitOnceTheWindowShows()
{
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [timer] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::printf("message box: %s\n", box->text().toUtf8().constData());
            box->done(QMessageBox::Ok);
            return;
        }
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* exit = top->findChild<QAbstractButton*>(QStringLiteral("Sb_Exit"));
            if (!exit || !top->isVisible())
                continue;
            const auto* companies = top->findChild<QComboBox*>(QStringLiteral("cob_gsmc"));
            const QRect area = top->geometry();
            std::printf("window %dx%d at %d,%d, companies %d\n", area.width(), area.height(), area.x(), area.y(),
                        companies ? companies->count() : -1);
            std::fflush(stdout);
            timer->stop();
            exit->click();
            return;
        }
    });
    timer->start(100);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(pressExitOnceTheWindowShows)
