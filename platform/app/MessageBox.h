#pragma once
// Message boxes, with a seam so tests can answer them without a person.

#include <QString>

#include <functional>

class QWidget;

namespace qelvan::app {

enum class MessageIcon { None, Information, Warning, Error, Question };

struct MessageRequest {
    QWidget* owner = nullptr;
    QString caption;
    QString text;
    MessageIcon icon = MessageIcon::None;
};

/// Shows a modal box with one OK button, owned by `request.owner` (the
/// host's window when null). Returns when the user closes it.
void showMessage(const MessageRequest& request);

/// While a hook is set, boxes are handed to it instead of being shown.
using MessageHook = std::function<void(const MessageRequest&)>;
void setMessageHook(MessageHook hook);

/// Asks a question with 是 and 否, 否 the default and what Esc gives. True
/// for 是. False without asking while the host's window is gone.
bool askQuestion(const MessageRequest& request);

/// After a modal box or dialog owned by `owner` (the window in front when
/// null) has closed: makes that window the active one again, so the keys go
/// to it.
void returnActivation(QWidget* owner);

/// While a hook is set, it answers questions instead of a person.
using QuestionHook = std::function<bool(const MessageRequest&)>;
void setQuestionHook(QuestionHook hook);

} // namespace qelvan::app
