#include "ModalWindow.h"

#include <QDialog>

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
    if (const ModalHook& h = hook()) {
        dialog.show();
        h(dialog);
        dialog.close();
        return;
    }
    dialog.exec();
}

void setModalHook(ModalHook next)
{
    hook() = std::move(next);
}

} // namespace qelvan::ui
