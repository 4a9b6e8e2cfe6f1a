#include "Fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

// The family asked for, or else the first installed family that writes Japanese
// (a fixed-pitch one when fixedPitch is asked for). Qt's own fallback would pick a
// Latin font and borrow the Japanese glyphs, which mixes widths.
QString JapaneseFamily(const QString& wanted, bool fixedPitch)
{
    if (QFontDatabase::hasFamily(wanted))
        return wanted;
    const QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
    for (const QString& family : families) {
        if (!fixedPitch || QFontDatabase::isFixedPitch(family))
            return family;
    }
    return families.isEmpty() ? wanted : families.front();
}

} // namespace

QFont DialogFont()
{
    static const QString family = JapaneseFamily(QStringLiteral("IPAPGothic"), false);
    return QFont(family, 9);
}

QFont PreviewFont()
{
    static const QString family = JapaneseFamily(QStringLiteral("IPAGothic"), true);
    QFont font(family);
    font.setPixelSize(14);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
    font.setWeight(QFont::Normal);
    return font;
}
