#pragma once

// Conversion between the system's CP932 text and UTF-8, the encoding of this
// platform's file names and of the widgets' strings. A text converts only when the
// conversion round-trips exactly; anything else is refused rather than altered.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace codec {

// A few CP932 characters have two Unicode spellings: the one Windows gives them, and
// the one of the JIS mapping that input methods on other systems type (0x8160 is
// U+FF5E FULLWIDTH TILDE in the first and U+301C WAVE DASH in the second). Every
// other character is spelled the same in both. A text converts under one mapping as
// a whole; a text that mixes the two spellings round-trips under neither.
enum class Mapping { Windows, Jis };

// CP932 bytes to UTF-8. Empty when the bytes are not valid CP932, or when their
// UTF-8 form would not convert back to the very same bytes.
std::optional<std::string> toUtf8(std::string_view cp932Text, Mapping mapping = Mapping::Windows);

// UTF-8 to CP932 bytes. Empty when the text is not valid UTF-8, holds a character
// CP932 cannot represent, or would not come back as the very same UTF-8 under that
// mapping (U+301C WAVE DASH, for example, is no character of the Windows mapping,
// where 0x8160 reads back as U+FF5E).
std::optional<std::string> fromUtf8(std::string_view utf8Text, Mapping mapping = Mapping::Windows);
// The same into cp932Text, reusing its storage, for a caller that converts many
// names; false, and cp932Text unspecified, where the other gives nothing.
bool fromUtf8(std::string_view utf8Text, std::string& cp932Text, Mapping mapping = Mapping::Windows);

// Whether the bytes are well-formed UTF-8 (any plane, shortest forms only).
bool isUtf8(std::string_view text);

// The Unicode canonical composition (NFC) and decomposition (NFD) of a UTF-8 text.
// macOS writes file names decomposed (が as か followed by U+3099), every other
// system here composed. Empty when the text is not UTF-8.
std::optional<std::string> composed(std::string_view utf8Text);
std::optional<std::string> decomposed(std::string_view utf8Text);

// The pairs of code points that the two mappings give one CP932 character, as the C
// library's CP932 and EUC-JP converters answer them; for tests and the notes.
struct MappingPair {
    unsigned cp932Code;
    char32_t windows;
    char32_t jis;
};
const std::vector<MappingPair>& mappingPairs();

// CP932 bytes as Windows reads them: the NEC and IBM extensions repeat some
// characters under codes of their own (0x8790 reads as ≒ U+2252, which is written
// 0x81E0; 0xED40 as the kanji written 0xFA5C), which Windows reads and never writes.
// Each such duplicate code becomes the code its character is written with, so the
// text converts. Empty when the bytes are not CP932.
std::optional<std::string> windowsReading(std::string_view cp932Bytes);

// The duplicate codes that read as the character written code, ascending; 0 where
// there are fewer than two (most characters have none).
std::array<std::uint16_t, 2> duplicateCodes(std::uint16_t code);

} // namespace codec
