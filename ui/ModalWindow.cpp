/*
 * Runs dialogs modally or hands them to a process-wide hook, and places windows over their owner.
 * setModalHook stores the hook in a function-local static that each runModal reads.
 */
#include "ModalWindow.h"

#include <QDialog>
#include <QScreen>

namespace qelvan::ui {

namespace {

ModalHook& hook()
{
    static ModalHook instance;
    return instance;
}

} // namespace

void runModal(QDialog& dialog)
{
    // A non-empty std::function tests true here; an empty one falls through to exec().
    if (const ModalHook& h = hook()) {
        dialog.show();
        h(dialog);
        dialog.close();
        return;
    }
    dialog.exec();
}

void placeOver(QWidget& window, const QWidget& owner)
{
    QRect frame(QPoint(), window.size());
    frame.moveCenter(owner.geometry().center());
    if (const QScreen* screen = owner.screen()) {
        const QRect room = screen->availableGeometry();
        frame.setWidth(qMin(frame.width(), room.width()));
        frame.setHeight(qMin(frame.height(), room.height()));
        // QRect's right() is left + width - 1, hence the +1: with room 0..1919 and width 800, left
        // may go up to 1120, so the right edge stays on screen.
        frame.moveLeft(qBound(room.left(), frame.left(), room.right() - frame.width() + 1));
        frame.moveTop(qBound(room.top(), frame.top(), room.bottom() - frame.height() + 1));
    }
    window.resize(frame.size());
    window.move(frame.topLeft());
}

void setModalHook(ModalHook next)
{
    hook() = std::move(next);
}

} // namespace qelvan::ui
