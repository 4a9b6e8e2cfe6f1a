#include "platform/diskrules.h"

#include "platform/codec.h"
#include "platform/cp932.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace platform {
namespace {

// The length of the name in the disk's units. Every CP932 character is one UTF-16
// unit, since all of them lie in the Basic Multilingual Plane.
std::size_t lengthOnDisk(std::string_view cp932Name, LengthUnit unit)
{
    if (unit == LengthUnit::Utf16Units) {
        std::size_t characters = 0;
        for (std::size_t i = 0; i < cp932Name.size(); i += cp932::charLength(cp932Name, i))
            ++characters;
        return characters;
    }
    const auto utf8 = codec::toUtf8(cp932Name);
    return utf8 ? utf8->size() : 0;
}

} // namespace

NameFault nameFault(std::string_view cp932Name, const DiskRules& rules)
{
    if (rules.windowsNames) {
        if (cp932::findAnyOf(cp932Name, "\"*:<>?|") != cp932::npos)
            return NameFault::RefusedCharacter;
        // Neither a dot nor a space is ever the trail byte of a double-byte character.
        if (!cp932Name.empty() && (cp932Name.back() == '.' || cp932Name.back() == ' '))
            return NameFault::TrailingDotOrSpace;
    }
    // A name of n CP932 bytes has at most n characters and 3n bytes of UTF-8.
    const std::size_t most = rules.unit == LengthUnit::Bytes ? 3 * cp932Name.size() : cp932Name.size();
    if (most > rules.nameLimit && lengthOnDisk(cp932Name, rules.unit) > rules.nameLimit)
        return NameFault::TooLong;
    return NameFault::None;
}

bool takesShortNamesAsTheyAre(const DiskRules& rules)
{
    const std::size_t shortest = rules.unit == LengthUnit::Bytes ? 3 * kShortNameBytes : kShortNameBytes;
    return !rules.windowsNames && rules.folding == CaseFolding::None && rules.nameLimit >= shortest;
}

std::string comparedName(std::string_view cp932Name, CaseFolding folding)
{
    std::string compared(cp932Name);
    if (folding == CaseFolding::Ascii) {
        for (std::size_t i = 0; i < compared.size(); i += cp932::charLength(compared, i)) {
            if (compared[i] >= 'a' && compared[i] <= 'z' && cp932::charLength(compared, i) == 1)
                compared[i] = char(compared[i] - 'a' + 'A');
        }
    } else if (folding == CaseFolding::Unicode) {
        // Compared in UTF-8, code point by code point through Unicode's simple
        // upper-case mapping, as the disks' tables map each UTF-16 unit.
        const auto utf8 = codec::toUtf8(cp932Name);
        if (!utf8)
            return compared;
        compared.clear();
        compared.reserve(utf8->size());
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8->data());
        const auto length = static_cast<std::int32_t>(utf8->size());
        for (std::int32_t i = 0; i < length;) {
            UChar32 c = 0;
            U8_NEXT(bytes, i, length, c);
            char upper[U8_MAX_LENGTH];
            std::int32_t written = 0;
            U8_APPEND_UNSAFE(upper, written, u_toupper(c));
            compared.append(upper, std::size_t(written));
        }
    }
    return compared;
}

} // namespace platform
