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
    /// A save that writes only the filter's kind of file: a name ending in
    /// anything else gets the extension too ("汇总.qrp" becomes "汇总.qrp.pdf").
    bool extensionRequired = false;
};

/// The chosen path, or an empty string when the user cancels.
/// `selectedFilter`, when given, receives the filter the user chose in the
/// dialog (a hook leaves it as it is).
///
/// When saving, a name without a dot in it gets the extension of the chosen
/// filter (its first "*.ext", else the first filter's), so callers need not
/// add it. The dialog asks before it replaces the name as it was typed; when
/// the extension is added here and a file of that name exists, the user is
/// asked here ("“汇总.csv”已存在。您想要替换它吗？"), and 否 gives an empty
/// string, as cancelling does. So nothing is replaced without a question,
/// whether or not the extension was typed.
QString askFileName(const FileDialogRequest& request, QString* selectedFilter = nullptr);

/// While a hook is set, it answers instead of the dialog (it stands for the
/// dialog: a save still gets its extension and question here). An empty
/// function restores the dialog.
using FileDialogHook = std::function<QString(const FileDialogRequest&)>;
void setFileDialogHook(FileDialogHook hook);

} // namespace qelvan::app
