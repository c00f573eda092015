#include "WindowCommand.h"

#include "app/ErrorBox.h"

#include <QAction>
#include <QWidget>

namespace qelvan::ui {

QAction* addWindowCommand(QWidget& window, QObject& owner, const QString& text, const QKeySequence& key,
                          std::function<void()> run)
{
    auto* action = new QAction(text, &owner);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(action, &QAction::triggered, &owner, [run = std::move(run)] { app::guarded(run); });
    window.addAction(action);
    return action;
}

} // namespace qelvan::ui
