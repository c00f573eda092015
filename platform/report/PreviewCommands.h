#pragma once
// The preview's commands as a table: name, caption and shortcut of each, and
// the order of the toolbar. The window builds its actions and toolbar from
// it; widget-free, so the table itself is tested.

#include <QKeySequence>
#include <QString>

#include <vector>

namespace qelvan::report {

enum class PreviewCommand {
    WholePage, PageWidth, Zoom100, ZoomOut, ZoomIn,
    FirstPage, PreviousPage, NextPage, LastPage,
    Open, Save, ExportPdf, Print, Find, FindNext, FindPrevious,
    Help, Close,
};

struct PreviewCommandSpec {
    PreviewCommand command;
    QString objectName;   ///< the action's object name, for tests and accessibility
    QString text;         ///< caption in the toolbar, and its accessible name
    QKeySequence key;     ///< empty: none
    QString tip;          ///< what it does, for the tooltip (the key is added)
};

/// Every command, once.
const std::vector<PreviewCommandSpec>& previewCommands();
const PreviewCommandSpec& previewCommand(PreviewCommand command);

/// One place on the toolbar, left to right.
struct ToolbarPlace {
    enum class Kind { Command, Separator, ZoomBox, PageBox };
    Kind kind = Kind::Command;
    PreviewCommand command = PreviewCommand::Close;   ///< for Kind::Command
};
const std::vector<ToolbarPlace>& previewToolbar();

} // namespace qelvan::report
