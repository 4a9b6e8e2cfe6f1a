/*
 * Converts between QString and CP932 by way of UTF-8, the form the codec works with. The lenient
 * variants build on fromQString: a failure costs toCp932 the whole text, toCp932Shown one
 * character.
 */
#include "QtText.h"

#include "platform/codec.h"

namespace qttext {

QString toQString(std::string_view cp932Text)
{
    if (const auto utf8 = codec::toUtf8(cp932Text))
        return QString::fromUtf8(utf8->data(), qsizetype(utf8->size()));
    // One mark stands for the whole text, not one per bad byte.
    return QString(QChar::ReplacementCharacter);
}

std::optional<CString> fromQString(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const std::string_view view(utf8.constData(), std::size_t(utf8.size()));
    // The JIS mapping is tried only when the default one refuses the text.
    if (auto cp932 = codec::fromUtf8(view))
        return cp932;
    return codec::fromUtf8(view, codec::Mapping::Jis);
}

CString toCp932(const QString& text)
{
    return fromQString(text).value_or(CString());
}

CString toCp932Shown(const QString& text)
{
    CString shown;
    for (qsizetype at = 0; at < text.size();) {
        // A character beyond the first plane takes two UTF-16 units.
        const qsizetype units = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        // Converted singly, "a😀b" becomes "a?b".
        shown += fromQString(text.mid(at, units)).value_or(CString("?"));
        at += units;
    }
    return shown;
}

} // namespace qttext
