#include "platform/codec.h"

#include "platform/cp932.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace codec {
namespace {

// A text converted by iconv passes through a chain of library calls for every
// character, which costs more than a rename's own system call on a fast disk, and
// every path and every listed name is converted. So iconv is asked once about every
// CP932 character, and texts are converted by looking their characters up. The
// tables hold iconv's own answers, so they accept and refuse exactly what it does.

constexpr std::uint16_t kNoCode = 0xFFFF; // no CP932 character: 0xFF is no lead byte

struct Utf8Char {
    std::uint8_t length = 0; // 0: iconv refuses the character, or it reads back as another
    char bytes[3] = {};      // every CP932 character lies in the Basic Multilingual Plane
};

struct Tables {
    // By CP932 code: a single byte as itself, a double-byte character as lead << 8 | trail.
    std::array<Utf8Char, 0x10000> toUtf8{};
    // By code point of the Basic Multilingual Plane.
    std::array<std::uint16_t, 0x10000> toCp932{};
};

// The duplicate codes of CP932: an NEC or IBM extension code that reads as a
// character another code is written with (0x8790 and 0x81E0 both read as U+2252 ≒,
// which is written 0x81E0). Windows reads them and never writes them.
struct Duplicates {
    // By duplicate code: the code its character is written with.
    std::array<std::uint16_t, 0x10000> writtenAs{};
    // By written code: its duplicates, ascending, kNoCode where there are fewer.
    std::array<std::array<std::uint16_t, 2>, 0x10000> of{};
};

class Iconv {
public:
    Iconv(const char* to, const char* from)
        : m_handle(iconv_open(to, from))
    {
        if (m_handle == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert between CP932 and UTF-8");
    }
    ~Iconv() { iconv_close(m_handle); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // One short text, whole; empty when iconv refuses any of it.
    std::optional<std::string> convert(std::string_view input)
    {
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        char output[16];
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char* out = output;
        std::size_t outLeft = sizeof output;
        if (iconv(m_handle, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0
            || iconv(m_handle, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1))
            return std::nullopt;
        return std::string(output, sizeof output - outLeft);
    }

private:
    iconv_t m_handle;
};

// Decodes the one code point of shortest-form UTF-8 that starts at pos, of the Basic
// Multilingual Plane, and steps pos past it. False for anything else: a broken or
// overlong sequence, an encoded surrogate, or a code point beyond U+FFFF (which no
// CP932 character has).
bool decodeUtf8(std::string_view text, std::size_t& pos, char32_t& codePoint)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const auto continuation = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        codePoint = lead;
        pos += 1;
        return true;
    }
    if (lead >= 0xC2 && lead <= 0xDF && continuation(pos + 1)) {
        codePoint = char32_t(lead & 0x1F) << 6 | (byte(pos + 1) & 0x3F);
        pos += 2;
        return true;
    }
    if (lead >= 0xE0 && lead <= 0xEF && continuation(pos + 1) && continuation(pos + 2)) {
        codePoint = char32_t(lead & 0x0F) << 12 | char32_t(byte(pos + 1) & 0x3F) << 6 | (byte(pos + 2) & 0x3F);
        if (codePoint < 0x800 || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        pos += 3;
        return true;
    }
    return false;
}

std::uint16_t codeOf(std::string_view bytes)
{
    const auto first = static_cast<unsigned char>(bytes[0]);
    return bytes.size() == 1 ? first : std::uint16_t(first << 8 | static_cast<unsigned char>(bytes[1]));
}

void addCharacter(Tables& tables, Duplicates& duplicates, Iconv& toUtf8, Iconv& toCp932, std::uint16_t code,
                  std::string_view bytes)
{
    const auto utf8 = toUtf8.convert(bytes);
    if (!utf8 || utf8->empty() || utf8->size() > 3)
        return;
    const auto back = toCp932.convert(*utf8);
    if (back && !back->empty() && back->size() <= 2 && *back != bytes) {
        const std::uint16_t written = codeOf(*back);
        duplicates.writtenAs[code] = written;
        auto& of = duplicates.of[written];
        (of[0] == kNoCode ? of[0] : of[1]) = code;
        return;
    }
    if (back != std::string(bytes))
        return;
    std::size_t pos = 0;
    char32_t codePoint = 0;
    if (!decodeUtf8(*utf8, pos, codePoint) || pos != utf8->size())
        return;
    Utf8Char& entry = tables.toUtf8[code];
    entry.length = std::uint8_t(utf8->size());
    std::copy(utf8->begin(), utf8->end(), entry.bytes);
    tables.toCp932[codePoint] = code;
}

// The characters of CP932: every byte that is no lead byte, and every lead byte with
// every trail byte (0x40 to 0xFC). A character that iconv refuses, or that comes back
// as another code (such as an NEC duplicate), stays out, as does the code point that
// only reaches CP932 as such a duplicate; the duplicates are noted apart.
struct Built {
    Tables tables;
    Duplicates duplicates;
};

Built buildTables()
{
    Built built;
    Tables& tables = built.tables;
    Duplicates& duplicates = built.duplicates;
    tables.toCp932.fill(kNoCode);
    duplicates.writtenAs.fill(kNoCode);
    duplicates.of.fill({kNoCode, kNoCode});
    Iconv toUtf8("UTF-8", "CP932");
    Iconv toCp932("CP932", "UTF-8");
    for (unsigned single = 0; single <= 0xFF; ++single) {
        if (!cp932::isLeadByte(static_cast<unsigned char>(single)))
            addCharacter(tables, duplicates, toUtf8, toCp932, std::uint16_t(single), std::string(1, char(single)));
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!cp932::isLeadByte(static_cast<unsigned char>(lead)))
            continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            const char bytes[2] = {char(lead), char(trail)};
            addCharacter(tables, duplicates, toUtf8, toCp932, std::uint16_t(lead << 8 | trail),
                         std::string_view(bytes, 2));
        }
    }
    return built;
}

const Built& windowsBuilt()
{
    static const Built built = buildTables();
    return built;
}

const Tables& windowsTables()
{
    return windowsBuilt().tables;
}

// The EUC-JP bytes of a double-byte CP932 character of JIS X 0208 (lead bytes 0x81
// to 0x9F and 0xE0 to 0xEF): both encode the same row and cell of that set.
std::string eucJpBytes(unsigned lead, unsigned trail)
{
    unsigned row = (lead < 0xA0 ? lead - 0x81 : lead - 0xC1) * 2 + 1;
    unsigned cell = 0;
    if (trail >= 0x9F) {
        ++row;
        cell = trail - 0x9E;
    } else {
        cell = trail < 0x7F ? trail - 0x3F : trail - 0x40;
    }
    return {char(row + 0xA0), char(cell + 0xA0)};
}

char32_t codePointOf(const std::string& utf8)
{
    std::size_t pos = 0;
    char32_t codePoint = 0;
    return decodeUtf8(utf8, pos, codePoint) && pos == utf8.size() ? codePoint : 0;
}

// Where the C library's EUC-JP converter, which follows the JIS mapping, gives a
// character of the Windows table another code point, and that code point round-trips
// through EUC-JP and is no character of the Windows table, the two form a pair.
std::vector<MappingPair> findPairs(const Tables& windows)
{
    std::vector<MappingPair> pairs;
    Iconv toUtf8("UTF-8", "EUC-JP");
    Iconv toEucJp("EUC-JP", "UTF-8");
    for (unsigned lead = 0x81; lead <= 0xEF; ++lead) {
        if (lead >= 0xA0 && lead < 0xE0)
            continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            const std::uint16_t code = std::uint16_t(lead << 8 | trail);
            const Utf8Char& own = windows.toUtf8[code];
            if (trail == 0x7F || own.length == 0)
                continue;
            const std::string euc = eucJpBytes(lead, trail);
            const auto jis = toUtf8.convert(euc);
            if (!jis || toEucJp.convert(*jis) != euc)
                continue;
            const char32_t jisPoint = codePointOf(*jis);
            const char32_t windowsPoint = codePointOf(std::string(own.bytes, own.length));
            if (jisPoint != 0 && jisPoint != windowsPoint && windows.toCp932[jisPoint] == kNoCode)
                pairs.push_back({code, windowsPoint, jisPoint});
        }
    }
    return pairs;
}

const std::vector<MappingPair>& pairs()
{
    static const std::vector<MappingPair> found = findPairs(windowsTables());
    return found;
}

// The JIS mapping is the Windows one with the pairs' characters spelled the other
// way. It is built on the first text that needs it, which a folder of names typed on
// Windows never asks for.
Tables buildJisTables()
{
    Tables tables = windowsTables();
    for (const MappingPair& pair : pairs()) {
        char bytes[4] = {};
        std::size_t length = 0;
        const char32_t cp = pair.jis;
        if (cp < 0x80) {
            bytes[length++] = char(cp);
        } else if (cp < 0x800) {
            bytes[length++] = char(0xC0 | cp >> 6);
            bytes[length++] = char(0x80 | (cp & 0x3F));
        } else {
            bytes[length++] = char(0xE0 | cp >> 12);
            bytes[length++] = char(0x80 | (cp >> 6 & 0x3F));
            bytes[length++] = char(0x80 | (cp & 0x3F));
        }
        Utf8Char& entry = tables.toUtf8[pair.cp932Code];
        entry.length = std::uint8_t(length);
        std::copy(bytes, bytes + 3, entry.bytes);
        tables.toCp932[pair.windows] = kNoCode;
        tables.toCp932[pair.jis] = std::uint16_t(pair.cp932Code);
    }
    return tables;
}

const Tables& tables(Mapping mapping)
{
    if (mapping == Mapping::Windows)
        return windowsTables();
    static const Tables built = buildJisTables();
    return built;
}

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

// ASCII is the same in both encodings (glibc's CP932 keeps 0x5C and 0x7E as the
// backslash and the tilde), so the common case skips the tables.

std::optional<std::string> toUtf8(std::string_view cp932Text, Mapping mapping)
{
    if (isAscii(cp932Text))
        return std::string(cp932Text);
    const Tables& table = tables(mapping);
    // No character grows beyond three bytes (a half-width katakana does from one), so
    // the characters are copied into room made once.
    std::string utf8(cp932Text.size() * 3, '\0');
    char* out = utf8.data();
    for (std::size_t pos = 0; pos < cp932Text.size();) {
        const auto first = static_cast<unsigned char>(cp932Text[pos]);
        std::uint16_t code = first;
        if (cp932::isLeadByte(first)) {
            // A lead byte at the very end has lost its trail byte.
            if (pos + 1 == cp932Text.size())
                return std::nullopt;
            code = std::uint16_t(first << 8 | static_cast<unsigned char>(cp932Text[pos + 1]));
        }
        const Utf8Char& character = table.toUtf8[code];
        if (character.length == 0)
            return std::nullopt;
        std::memcpy(out, character.bytes, sizeof character.bytes);
        out += character.length;
        pos += code > 0xFF ? 2 : 1;
    }
    utf8.resize(std::size_t(out - utf8.data()));
    return utf8;
}

bool fromUtf8(std::string_view utf8Text, std::string& cp932Text, Mapping mapping)
{
    if (isAscii(utf8Text)) {
        cp932Text.assign(utf8Text);
        return true;
    }
    const Tables& table = tables(mapping);
    // No character takes more bytes in CP932 than in UTF-8.
    cp932Text.resize(utf8Text.size());
    char* out = cp932Text.data();
    for (std::size_t pos = 0; pos < utf8Text.size();) {
        char32_t codePoint = 0;
        if (!decodeUtf8(utf8Text, pos, codePoint))
            return false;
        const std::uint16_t code = table.toCp932[codePoint];
        if (code == kNoCode)
            return false;
        if (code > 0xFF)
            *out++ = char(code >> 8);
        *out++ = char(code & 0xFF);
    }
    cp932Text.resize(std::size_t(out - cp932Text.data()));
    return true;
}

std::optional<std::string> fromUtf8(std::string_view utf8Text, Mapping mapping)
{
    std::string cp932Text;
    if (!fromUtf8(utf8Text, cp932Text, mapping))
        return std::nullopt;
    return cp932Text;
}

bool isUtf8(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    for (std::size_t pos = 0; pos < text.size();) {
        const unsigned char lead = byte(pos);
        std::size_t length = 0;
        // The second byte's range excludes overlong forms, surrogates and code points
        // beyond U+10FFFF.
        unsigned char low = 0x80, high = 0xBF;
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (pos + length > text.size())
            return false;
        for (std::size_t i = 1; i < length; ++i) {
            const unsigned char next = byte(pos + i);
            if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
                return false;
        }
        pos += length;
    }
    return true;
}

const std::vector<MappingPair>& mappingPairs()
{
    return pairs();
}

std::optional<std::string> windowsReading(std::string_view cp932Bytes)
{
    const Built& built = windowsBuilt();
    std::string text(cp932Bytes);
    for (std::size_t pos = 0; pos < text.size();) {
        const auto first = static_cast<unsigned char>(text[pos]);
        if (cp932::isLeadByte(first) && pos + 1 == text.size())
            return std::nullopt;
        const std::uint16_t code = cp932::isLeadByte(first) ? codeOf(std::string_view(text).substr(pos, 2)) : first;
        if (built.tables.toUtf8[code].length == 0) {
            // Every duplicate is double-byte, and so is the code it is written with.
            const std::uint16_t written = built.duplicates.writtenAs[code];
            if (written == kNoCode || written <= 0xFF)
                return std::nullopt;
            text[pos] = char(written >> 8);
            text[pos + 1] = char(written & 0xFF);
        }
        pos += code > 0xFF ? 2 : 1;
    }
    return text;
}

std::array<std::uint16_t, 2> duplicateCodes(std::uint16_t code)
{
    auto of = windowsBuilt().duplicates.of[code];
    for (auto& duplicate : of) {
        if (duplicate == kNoCode)
            duplicate = 0;
    }
    return of;
}

} // namespace codec
