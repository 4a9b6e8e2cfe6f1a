#pragma once

// Character stepping over CP932 (Shift-JIS) text. A lead byte carries the next byte
// with it, so the trail byte of a double-byte character (which may look like "\", "_",
// "@" or "~") is never taken for a character of its own by any search here.

#include <cstddef>
#include <string_view>

namespace cp932 {

inline constexpr std::size_t npos = std::string_view::npos;

constexpr bool isLeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Byte length of the character that starts at pos: 2 for a lead byte followed by a
// trail byte, otherwise 1 (a lead byte at the very end stands alone).
constexpr std::size_t charLength(std::string_view text, std::size_t pos)
{
    return isLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

// First character equal to the single-byte character c, at or after the character
// boundary from.
std::size_t find(std::string_view text, char c, std::size_t from = 0);

// First character of text that equals one of the characters of set (both stepped
// character-wise, so a double-byte member matches only that whole character).
std::size_t findAnyOf(std::string_view text, std::string_view set, std::size_t from = 0);

// Last character equal to the single-byte character c.
std::size_t reverseFind(std::string_view text, char c);

// The longest prefix of text, in bytes, that fits into maxBytes without splitting a
// double-byte character.
std::size_t fitLength(std::string_view text, std::size_t maxBytes);

} // namespace cp932
