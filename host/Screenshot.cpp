#include "Screenshot.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

namespace {

QWidget* topLevel(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}

QWidget* pluginWindow()
{
    return topLevel("Fm_Main");
}

void closeWhatIsOpen()
{
    // An information or error box may be up; close it first.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != pluginWindow()) {
        modal->close();
        QTimer::singleShot(200, closeWhatIsOpen);
        return;
    }
    if (QWidget* w = pluginWindow())
        if (auto* exit = w->findChild<QAbstractButton*>(QStringLiteral("Sb_Exit")))
            exit->click();
}

} // namespace

void armScreenshot(const HostOptions& options)
{
    const int settle = options.delayMs;
    if (options.runQuery) {
        QTimer::singleShot(settle / 2, [days = options.days, choose = options.choose] {
            if (QWidget* w = pluginWindow()) {
                if (auto* start = w->findChild<QDateEdit*>(QStringLiteral("dtp_qssj")))
                    start->setDate(start->date().addDays(1 - days));
                if (auto* list = w->findChild<QComboBox*>(QStringLiteral("cob_gsmc")); list && !choose.isEmpty())
                    list->setCurrentIndex(list->findText(choose));
                QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
                QApplication::sendEvent(w, &press);
            }
        });
    }
    if (options.print || options.message) {
        // The click runs the preview (or, before any query, the message box)
        // modally; the picture is taken from inside it.
        QTimer::singleShot(settle * 3 / 4, [] {
            if (QWidget* w = pluginWindow())
                if (auto* print = w->findChild<QAbstractButton*>(QStringLiteral("SP_print")))
                    print->click();
        });
    }
    // The plug-in's windows over its summary, found by the names of their
    // commands and of the windows they open.
    static const struct {
        const char* option;
        const char* action;
        const char* window;
    } windows[] = {
        {"lines", "drillDownAction", "salesLines"},
        {"comparison", "yearComparisonAction", "yearComparison"},
        {"chart", "summaryChartAction", "summaryChart"},
    };
    const char* pictured = options.print && !options.wholeScreen ? "reportPreview" : nullptr;
    for (const auto& w : windows) {
        if (options.command != QLatin1String(w.option))
            continue;
        pictured = w.window;
        // The action runs its window modally; the picture is taken from inside it.
        QTimer::singleShot(settle * 3 / 4, [action = w.action] {
            if (QWidget* plugin = pluginWindow())
                if (auto* command = plugin->findChild<QAction*>(QLatin1String(action)))
                    command->trigger();
        });
    }
    if (options.print && options.previewBottom) {
        QTimer::singleShot(settle * 7 / 8, [] {
            if (QWidget* preview = topLevel("reportPreview"))
                for (auto* area : preview->findChildren<QAbstractScrollArea*>())
                    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        });
    }
    if (options.exportDialog) {
        // A shortcut is not a key event a widget can be sent: trigger the
        // window's action that carries Ctrl+E.
        QTimer::singleShot(settle * 3 / 4, [] {
            if (QWidget* w = pluginWindow())
                for (QAction* action : w->actions())
                    if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_E))
                        action->trigger();
        });
    }
    const QString file = options.screenshot;
    const bool wholeScreen = options.wholeScreen;
    QTimer::singleShot(settle, [file, pictured, wholeScreen] {
        // The host and everything over it, not the empty rest of the screen;
        // with Print pressed or a window of the summary opened, that window alone.
        QScreen* screen = QGuiApplication::primaryScreen();
        QRect area;
        if (wholeScreen && screen)
            area = screen->geometry();
        else if (QWidget* shown = pictured ? topLevel(pictured) : nullptr)
            area = shown->frameGeometry();
        else
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    area |= w->frameGeometry();
        const QPixmap shot = screen ? screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()) : QPixmap();
        if (shot.isNull() || !shot.save(file))
            qWarning("could not save the screenshot to %s", qPrintable(file));
        closeWhatIsOpen();
    });
}
