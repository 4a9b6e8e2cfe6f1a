#pragma once

#include <QValidator>

class QLineEdit;

// Keeps an edit box to characters that CP932 represents exactly: a keystroke or a
// paste that would bring in any other character is refused as it is typed.
class AnsiValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// Installs an AnsiValidator owned by the edit box.
void MakeAnsiEdit(QLineEdit* edit);
