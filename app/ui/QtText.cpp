#include "QtText.h"

#include "platform/codec.h"

namespace qttext {

QString toQString(std::string_view cp932Text)
{
    if (const auto utf8 = codec::toUtf8(cp932Text))
        return QString::fromUtf8(utf8->data(), qsizetype(utf8->size()));
    return QString(QChar::ReplacementCharacter);
}

std::optional<CString> fromQString(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return codec::fromUtf8(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

CString toCp932(const QString& text)
{
    return fromQString(text).value_or(CString());
}

} // namespace qttext
