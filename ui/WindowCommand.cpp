#include "WindowCommand.h"

#include "app/ErrorBox.h"
#include "db/Query.h"

#include <QAction>
#include <QWidget>

namespace qelvan::ui {

QAction* addWindowCommand(QWidget& window, QObject& owner, const QString& text, const QKeySequence& key,
                          std::function<void()> run)
{
    auto* action = new QAction(text, &owner);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    // Keys the host posts reach the window while a query waits: every
    // command is refused then, as the query itself is.
    QObject::connect(action, &QAction::triggered, &owner, [run = std::move(run)] {
        app::guarded([&run] {
            db::refuseWhileAStatementRuns();
            run();
        });
    });
    window.addAction(action);
    return action;
}

} // namespace qelvan::ui
