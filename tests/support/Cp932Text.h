#pragma once

// CP932 texts for tests: a readable UTF-8 text as the bytes the system works on, and
// double-byte characters whose trail byte looks like an ASCII character the system
// searches for, which every search must step over.

#include "platform/codec.h"

#include <stdexcept>
#include <string>
#include <string_view>

inline const std::string kSo = "\x83\x5C";     // ソ, trail byte "\"
inline const std::string kHyo = "\x95\x5C";    // 表, trail byte "\"
inline const std::string kDa = "\x83\x5F";     // ダ, trail byte "_"
inline const std::string kSmallA = "\x83\x40"; // ァ, trail byte "@"
inline const std::string kMi = "\x83\x7E";     // ミ, trail byte "~"

// Throws for a text CP932 cannot hold, so that a mistyped test text fails loudly
// instead of comparing empty strings.
inline std::string Sjis(std::string_view utf8)
{
    const auto bytes = codec::fromUtf8(utf8);
    if (!bytes)
        throw std::invalid_argument("test text is not CP932");
    return *bytes;
}
