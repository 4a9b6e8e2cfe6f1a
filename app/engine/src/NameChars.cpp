/*
 * Checks CP932 names for characters they may not hold and for a double-byte first character.
 */
#include "engine/NameChars.h"

#include "platform/cp932.h"

bool HasForbiddenChar(std::string_view text)
{
    return cp932::findAnyOf(text, "\\*:?/<>|") != cp932::npos;
}

bool StartsFullWidth(std::string_view text)
{
    if (text.empty())
        return false;
    const auto first = static_cast<unsigned char>(text.front());
    // 0xA0 to 0xDF stay out: CP932's half-width katakana are single bytes there.
    return (first >= 0x80 && first <= 0x9F) || first >= 0xE0;
}
