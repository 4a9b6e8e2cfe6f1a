#include "platform/cp932.h"

namespace cp932 {

std::size_t find(std::string_view text, char c, std::size_t from)
{
    for (std::size_t i = from; i < text.size(); i += charLength(text, i)) {
        if (text[i] == c && charLength(text, i) == 1)
            return i;
    }
    return npos;
}

static bool setContains(std::string_view set, std::string_view character)
{
    for (std::size_t j = 0; j < set.size(); j += charLength(set, j)) {
        if (set.substr(j, charLength(set, j)) == character)
            return true;
    }
    return false;
}

std::size_t findAnyOf(std::string_view text, std::string_view set, std::size_t from)
{
    for (std::size_t i = from; i < text.size(); i += charLength(text, i)) {
        if (setContains(set, text.substr(i, charLength(text, i))))
            return i;
    }
    return npos;
}

std::size_t reverseFind(std::string_view text, char c)
{
    std::size_t found = npos;
    for (std::size_t i = 0; i < text.size(); i += charLength(text, i)) {
        if (text[i] == c && charLength(text, i) == 1)
            found = i;
    }
    return found;
}

std::size_t findSubstring(std::string_view text, std::string_view needle, std::size_t from)
{
    if (needle.empty())
        return from <= text.size() ? from : npos;
    for (std::size_t i = from; i < text.size(); i += charLength(text, i)) {
        if (text.substr(i, needle.size()) == needle)
            return i;
    }
    return npos;
}

std::size_t fitLength(std::string_view text, std::size_t maxBytes)
{
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t next = end + charLength(text, end);
        if (next > maxBytes)
            break;
        end = next;
    }
    return end;
}

} // namespace cp932
