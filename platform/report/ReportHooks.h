#pragma once
// Seams for the engine's own windows that would wait for a person (the
// preview, the print dialog), so tests run it unattended; file dialogs and
// the clock are the application's (app/FileDialog.h, app/Clock.h). A hook
// stays set until it is reset with an empty function.

#include <functional>

class QPrinter;
class QWidget;

namespace qelvan::report {

class PreviewWindow;

/// Called with the ready preview instead of running it modally; the preview
/// is closed and destroyed when the hook returns.
using PreviewHook = std::function<void(PreviewWindow&)>;
void setPreviewHook(PreviewHook hook);

/// Called instead of the system print dialog, with the printer set up for
/// the report. Return false to cancel the printing.
using PrintDialogHook = std::function<bool(QPrinter&)>;
void setPrintDialogHook(PrintDialogHook hook);

namespace detail {
const PreviewHook& previewHook();
const PrintDialogHook& printDialogHook();
} // namespace detail

} // namespace qelvan::report
