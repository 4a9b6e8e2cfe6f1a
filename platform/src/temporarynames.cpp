#include "platform/temporarynames.h"

#include "moveways.h"

#include "platform/cp932.h"

#include <climits>
#include <string>

namespace platform {
namespace {

std::string suffix(std::string_view what, unsigned number)
{
    return ".fylora-" + std::string(what) + "-" + std::to_string(number);
}

// The most bytes a CP932 character can take in a native name. An ASCII character is
// one byte, except "~" and "\", which the JIS spelling writes as U+203E and U+00A5;
// every other character (a half-width katakana too) is at most three bytes of UTF-8,
// and at most two where the name is kept as raw CP932.
std::size_t nativeBytesAtMost(std::string_view character)
{
    const auto byte = static_cast<unsigned char>(character[0]);
    return character.size() == 1 && byte < 0x80 && byte != '~' && byte != '\\' ? 1 : 3;
}

} // namespace

CString temporaryName(std::string_view cp932Name, std::string_view what, unsigned number)
{
    const std::string tail = suffix(what, number);
    const std::size_t budget = NAME_MAX - tail.size();
    std::size_t kept = 0;
    for (std::size_t native = 0; kept < cp932Name.size();) {
        const std::size_t length = cp932::charLength(cp932Name, kept);
        native += nativeBytesAtMost(cp932Name.substr(kept, length));
        if (native > budget)
            break;
        kept += length;
    }
    return CString(cp932Name.substr(0, kept)) + tail;
}

namespace detail {

std::string temporaryPathBeside(const std::string& nativePath, std::string_view what, unsigned number)
{
    const std::string tail = suffix(what, number);
    const std::string_view name = lastComponent(nativePath);
    std::size_t kept = std::min(name.size(), std::size_t(NAME_MAX) - tail.size());
    // Cut before a whole UTF-8 character, never inside one.
    while (kept > 0 && kept < name.size() && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80)
        --kept;
    return parentFolder(nativePath) + "/" + std::string(name.substr(0, kept)) + tail;
}

} // namespace detail
} // namespace platform
