#pragma once

// One file name cut into pieces: a fixed-size value record of zero-terminated CP932
// byte arrays. It serves as the parse of a current name and as the pieces (and, once
// composed, the text) of a converted name. It owns nothing and is copied whole.

#include <cstddef>
#include <cstdint>
#include <string_view>

struct NameRecord {
    char name[260]{};
    char path[260]{};
    char markText[8]{};
    char ext[8]{};
    char prefix[260]{};
    char elements[8][64]{};
    char delims[7][4]{};
    std::int32_t seqFormat = 0;
    std::int32_t seqNumber = 0;
};

// Results the engine's operations give besides their specified ones: a text that did
// not fit its field. The field then holds the longest whole-character prefix that
// fits, and the row must not be renamed to what was composed from it.
inline constexpr int kTextCut = 2;

// Copies text into a fixed field, cut at a character boundary so that it fits with
// its terminating zero. False when the text had to be cut.
bool CopyField(char* field, std::size_t width, std::string_view text);

template <std::size_t N>
bool CopyField(char (&field)[N], std::string_view text)
{
    return CopyField(field, N, text);
}
