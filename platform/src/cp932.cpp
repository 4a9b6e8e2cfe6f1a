#include "platform/cp932.h"

#include <array>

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
    // The single-byte members are looked up in a table, so that a long text (every
    // path of a pass) costs one step per character rather than a walk over the set.
    std::array<bool, 256> single{};
    bool anyDouble = false;
    for (std::size_t j = 0; j < set.size(); j += charLength(set, j)) {
        if (charLength(set, j) == 1)
            single[static_cast<unsigned char>(set[j])] = true;
        else
            anyDouble = true;
    }
    for (std::size_t i = from; i < text.size(); i += charLength(text, i)) {
        const std::size_t length = charLength(text, i);
        if (length == 1 ? single[static_cast<unsigned char>(text[i])]
                        : anyDouble && setContains(set, text.substr(i, length)))
            return i;
    }
    return npos;
}

// Searches from the end, so that finding an extension costs a few bytes rather than
// a walk over the whole name. Whether a byte equal to c starts a character follows
// from the run of lead-byte values right before it: a byte that cannot be a lead byte
// always ends a character, characters start afresh behind it, and each lead byte of
// the run takes the next byte with it. So the candidate starts a character exactly
// when that run has even length. Nothing inside the run can match (every byte of it
// belongs to a double-byte character), so the search goes on in front of it and
// looks at each byte at most twice.
std::size_t reverseFind(std::string_view text, char c)
{
    for (std::size_t pos = text.size(); pos-- > 0;) {
        if (text[pos] != c)
            continue;
        std::size_t runStart = pos;
        while (runStart > 0 && isLeadByte(static_cast<unsigned char>(text[runStart - 1])))
            --runStart;
        if ((pos - runStart) % 2 == 0 && charLength(text, pos) == 1)
            return pos;
        pos = runStart;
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
