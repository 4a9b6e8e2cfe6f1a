#include "AnsiValidator.h"

#include "QtText.h"

#include <QLineEdit>

QValidator::State AnsiValidator::validate(QString& input, int&) const
{
    return qttext::fromQString(input) ? Acceptable : Invalid;
}

void MakeAnsiEdit(QLineEdit* edit)
{
    edit->setValidator(new AnsiValidator(edit));
}
