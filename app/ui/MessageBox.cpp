#include "MessageBox.h"

#include "QtText.h"

#include <QApplication>
#include <QMessageBox>

namespace {

MessageHandler& handler()
{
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

} // namespace

void SetMessageHandler(MessageHandler newHandler)
{
    handler() = std::move(newHandler);
}

MessageAnswer ShowMessage(QWidget* parent, const CString& text, MessageButtons buttons, MessageIcon icon)
{
    if (handler())
        return handler()(MessageRequest{text, buttons, icon});

    const auto qtButtons = buttons == MessageButtons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                                               : QMessageBox::StandardButtons(QMessageBox::Ok);
    QMessageBox box(toQtIcon(icon), QApplication::applicationName(), qttext::toQString(text), qtButtons, parent);
    return box.exec() == QMessageBox::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
}
