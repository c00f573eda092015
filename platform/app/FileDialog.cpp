#include "FileDialog.h"

#include <QFileDialog>

namespace qelvan::app {

namespace {

FileDialogHook& hook()
{
    static FileDialogHook instance;
    return instance;
}

} // namespace

void setFileDialogHook(FileDialogHook h) { hook() = std::move(h); }

QString askFileName(const FileDialogRequest& request, QString* selectedFilter)
{
    if (hook())
        return hook()(request);
    return request.mode == FileDialogMode::Open
        ? QFileDialog::getOpenFileName(request.owner, request.caption, QString(), request.filter, selectedFilter)
        : QFileDialog::getSaveFileName(request.owner, request.caption, request.proposedName, request.filter,
                                       selectedFilter);
}

} // namespace qelvan::app
