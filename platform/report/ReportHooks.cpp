/*
 * Keeps both hooks in one function-local static that the setters overwrite and the detail getters
 * return by reference. A hook that was never set is an empty function.
 */
#include "ReportHooks.h"

namespace qelvan::report {

namespace {
struct Hooks {
    PreviewHook preview;
    PrintDialogHook printDialog;
};

Hooks& hooks()
{
    static Hooks h;
    return h;
}
} // namespace

void setPreviewHook(PreviewHook hook) { hooks().preview = std::move(hook); }
void setPrintDialogHook(PrintDialogHook hook) { hooks().printDialog = std::move(hook); }

namespace detail {
const PreviewHook& previewHook() { return hooks().preview; }
const PrintDialogHook& printDialogHook() { return hooks().printDialog; }
} // namespace detail

} // namespace qelvan::report
