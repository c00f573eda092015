#pragma once
// The windows the summary's commands open over the plug-in's window (the
// sales lines, the comparison with last year, the chart) run modally through
// here, with one seam so tests and pictures can take them without a person.

#include <functional>

class QDialog;
class QWidget;

namespace qelvan::ui {

/// Runs `dialog` modally; returns when it is closed. While a hook is set,
/// the hook gets the ready dialog instead, shown but not run; it is closed
/// when the hook returns.
void runModal(QDialog& dialog);

/// Centres `window` over `owner`, within the owner's screen (shrunk to it
/// when larger).
void placeOver(QWidget& window, const QWidget& owner);

/// An empty function restores the modal run.
using ModalHook = std::function<void(QDialog&)>;
void setModalHook(ModalHook hook);

} // namespace qelvan::ui
