#include "AnsiValidator.h"

#include "QtText.h"

#include <QLineEdit>

namespace {

// A character beyond the first plane takes two UTF-16 units.
qsizetype UnitsAt(const QString& text, qsizetype at)
{
    return text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
}

} // namespace

QValidator::State AnsiValidator::validate(QString& input, int& pos) const
{
    if (qttext::fromQString(input))
        return Acceptable;
    // A paste of a whole name or sentence brings the characters CP932 holds; the
    // others are left out, and the cursor stays behind what was kept of its text.
    QString kept;
    int keptPos = pos;
    for (qsizetype at = 0; at < input.size();) {
        const qsizetype units = UnitsAt(input, at);
        const QString candidate = kept + input.mid(at, units);
        if (qttext::fromQString(candidate))
            kept = candidate;
        else if (at < pos)
            keptPos -= int(units);
        at += units;
    }
    input = kept;
    pos = keptPos;
    return Acceptable;
}

void MakeAnsiEdit(QLineEdit* edit)
{
    edit->setValidator(new AnsiValidator(edit));
}
