/*
 * Gives names in a repaired form a colour and a tooltip; other roles and forms get an invalid
 * QVariant.
 */
#include "RawNameMarks.h"

QColor RawNameColour()
{
    return QColor(0x00, 0x80, 0x80);
}

QVariant RawNameMark(platform::NameForm form, int role)
{
    if ((role != Qt::ForegroundRole && role != Qt::ToolTipRole) || !platform::isRepairedForm(form))
        return {};
    if (role == Qt::ForegroundRole)
        return RawNameColour();
    if (form == platform::NameForm::Raw)
        return QStringLiteral("この名前はShift-JISのままです。変換するとUTF-8の名前に直ります。");
    // A repaired form other than Raw ends here.
    return QStringLiteral("この名前はmacOSで書かれた形(濁点などが分かれた形)のままです。変換すると通常の形の名前に直ります。");
}
