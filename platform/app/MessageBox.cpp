#include "MessageBox.h"

#include "Application.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace qelvan::app {

namespace {
MessageHook& hook()
{
    static MessageHook h;
    return h;
}

QuestionHook& questionHook()
{
    static QuestionHook h;
    return h;
}

QMessageBox::Icon toQt(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

void setMessageHook(MessageHook h)
{
    hook() = std::move(h);
}

void setQuestionHook(QuestionHook h)
{
    questionHook() = std::move(h);
}

void showMessage(const MessageRequest& request)
{
    // The call is ending with the host's window gone: a box now would hold
    // up the return with nothing left to own it.
    if (Application::instance().hostWindowLost())
        return;
    if (hook()) {
        hook()(request);
        return;
    }
    QMessageBox box(toQt(request.icon), request.caption, request.text, QMessageBox::Ok, request.owner);
    box.setWindowModality(Qt::ApplicationModal);
    if (!request.owner)
        Application::instance().adopt(&box);
    box.exec();
    returnActivation(request.owner);
}

// Closing a box leaves the activation to the window system, which picks the
// next window as it pleases: after a file dialog and a question in a row it
// often picked none of ours, and the keys went nowhere until the window was
// clicked.
void returnActivation(QWidget* owner)
{
    QWidget* window = owner ? owner->window() : QApplication::activeModalWidget();
    if (window && window->isVisible() && !QApplication::activePopupWidget()) {
        window->activateWindow();
        if (QWidget* focus = window->focusWidget())
            focus->setFocus(Qt::ActiveWindowFocusReason);
    }
}

} // namespace qelvan::app

namespace qelvan::app {

bool askQuestion(const MessageRequest& request)
{
    if (Application::instance().hostWindowLost())
        return false;
    if (questionHook())
        return questionHook()(request);
    QMessageBox box(toQt(request.icon), request.caption, request.text, QMessageBox::Yes | QMessageBox::No,
                    request.owner);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    if (!request.owner)
        Application::instance().adopt(&box);
    const bool yes = box.exec() == QMessageBox::Yes;
    returnActivation(request.owner);
    return yes;
}

} // namespace qelvan::app
