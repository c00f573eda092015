#pragma once
// The file dialogs of the plug-in (the window's exports, the preview's open
// and save), with one seam so tests answer them without a person.

#include <QString>

#include <functional>

class QWidget;

namespace qelvan::app {

enum class FileDialogMode { Open, Save };

struct FileDialogRequest {
    FileDialogMode mode = FileDialogMode::Save;
    QWidget* owner = nullptr;
    QString caption;
    QString proposedName;   ///< offered first when saving: a file name, or a path
    QString filter;         ///< name filters as the file dialog takes them
};

/// The chosen path, or an empty string when the user cancels.
/// `selectedFilter`, when given, receives the filter the user chose in the
/// dialog (a hook leaves it as it is).
QString askFileName(const FileDialogRequest& request, QString* selectedFilter = nullptr);

/// While a hook is set, it answers instead of the dialog. An empty function
/// restores the dialog.
using FileDialogHook = std::function<QString(const FileDialogRequest&)>;
void setFileDialogHook(FileDialogHook hook);

} // namespace qelvan::app
