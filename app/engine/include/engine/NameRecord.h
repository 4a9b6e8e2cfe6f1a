#pragma once

// One file name cut into pieces: a fixed-size value record of zero-terminated CP932
// byte arrays. It serves as the parse of a current name and as the pieces (and, once
// composed, the text) of a converted name. It owns nothing and is copied whole.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The pieces a record has room for: elements 1 to 8 and delimiter slots 1 to 7.
inline constexpr int kElementCount = 8;
inline constexpr int kDelimiterCount = 7;

// seqFormat of an output record: bit 31 set puts the sequence number behind the
// name, bits 0 to 30 are its number of digits (0: no number).
inline constexpr std::uint32_t kSeqBehindBit = 0x80000000u;

inline bool SeqBehind(const NameRecord& rec) { return (std::uint32_t(rec.seqFormat) & kSeqBehindBit) != 0; }
inline int SeqDigits(const NameRecord& rec) { return int(std::uint32_t(rec.seqFormat) & ~kSeqBehindBit); }

// Empties every text of a record and clears its numbers. Only the first byte of each
// field is written: every reader stops at the terminator, so a record reused row after
// row reads exactly as a fresh one, without its 1,400 bytes being zeroed (and, for an
// assignment of a fresh record, copied) once more for every row of the list.
inline void ClearTexts(NameRecord& rec)
{
    rec.name[0] = rec.path[0] = rec.markText[0] = rec.ext[0] = rec.prefix[0] = '\0';
    for (auto& element : rec.elements)
        element[0] = '\0';
    for (auto& delimiter : rec.delims)
        delimiter[0] = '\0';
    rec.seqFormat = 0;
    rec.seqNumber = 0;
}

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

// The text a field holds. A field filled to its last byte without a terminator
// (written by someone other than the engine) still reads no further than its width.
// The converted list reads some forty fields per row, mostly a few bytes long, so
// the terminator is looked for eight bytes at a time: a byte loop pays a mispredicted
// branch at the end of nearly every field.
template <std::size_t N>
std::string_view FieldText(const char (&field)[N])
{
    std::size_t length = 0;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101u;
        constexpr std::uint64_t kHighBits = 0x8080808080808080u;
        for (; length + 8 <= N; length += 8) {
            std::uint64_t word;
            std::memcpy(&word, field + length, 8);
            // The lowest marked byte is the first zero byte; marks above it may be false.
            const std::uint64_t zeros = (word - kOnes) & ~word & kHighBits;
            if (zeros != 0)
                return std::string_view(field, length + std::size_t(std::countr_zero(zeros)) / 8);
        }
    }
    while (length < N && field[length] != '\0')
        ++length;
    return std::string_view(field, length);
}

// The text delimiter slot index (0 to 6) stands for in a name: the record's markText
// where the parse found the specified delimiter string ("*"), else the slot itself.
inline std::string_view DelimiterText(const NameRecord& rec, int index)
{
    return rec.delims[index][0] == '*' ? FieldText(rec.markText) : FieldText(rec.delims[index]);
}
