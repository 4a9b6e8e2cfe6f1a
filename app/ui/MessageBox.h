#pragma once

// Every message box of the program goes through ShowMessage: captioned with the
// application's name, with the icon asked for (the warning icon when none is given).
// Tests replace the box with a handler that records the request and answers it.

#include "platform/types.h"

#include <functional>

class QWidget;

enum class MessageIcon { Default, Stop, Warning, Question };
enum class MessageButtons { Ok, OkCancel, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

struct MessageRequest {
    CString text; // CP932
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::Default;
};

MessageAnswer ShowMessage(QWidget* parent, const CString& text, MessageButtons buttons = MessageButtons::Ok,
                          MessageIcon icon = MessageIcon::Default);

using MessageHandler = std::function<MessageAnswer(const MessageRequest&)>;

// Installs a handler in place of the real box; an empty handler restores the box.
void SetMessageHandler(MessageHandler handler);
