/*
 * Shows a modal message box and translates the button that ended it into a MessageAnswer. An
 * installed handler takes the whole request instead, and its answer goes back to the caller
 * unchanged, so no widget is made.
 */
#include "MessageBox.h"

#include "QtText.h"

#include <QApplication>
#include <QMessageBox>

namespace {

MessageHandler& handler()
{
    // Built on first use, so it exists even when a handler is installed during static
    // initialisation.
    static MessageHandler installed;
    return installed;
}

QMessageBox::Icon toQtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Stop:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Warning:
    case MessageIcon::Default:
        break;
    }
    return QMessageBox::Warning;
}

QMessageBox::StandardButtons toQtButtons(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

} // namespace

void SetMessageHandler(MessageHandler newHandler)
{
    handler() = std::move(newHandler);
}

MessageAnswer ShowMessage(QWidget* parent, const CString& text, MessageButtons buttons, MessageIcon icon)
{
    // An empty std::function tests false, which is how clearing the handler brings the real box
    // back.
    if (handler())
        return handler()(MessageRequest{text, buttons, icon});

    QMessageBox box(toQtIcon(icon), QApplication::applicationName(), qttext::toQString(text), toQtButtons(buttons),
                    parent);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    // Any result not named above counts as Cancel, never as consent.
    default:
        return MessageAnswer::Cancel;
    }
}
