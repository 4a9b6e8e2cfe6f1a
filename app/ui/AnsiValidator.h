#pragma once

#include <QValidator>

class QLineEdit;

// Keeps an edit box to characters that CP932 represents exactly: a keystroke of any
// other character is dropped, and a paste keeps the characters CP932 holds and
// leaves out the others.
class AnsiValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// Installs an AnsiValidator owned by the edit box.
void MakeAnsiEdit(QLineEdit* edit);
