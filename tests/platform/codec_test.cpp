#include "platform/codec.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct RoundTrip {
    const char* label;
    std::string utf8;
    std::optional<std::string> cp932;
};

void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.label; }

class CodecRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(CodecRoundTrip, ConvertsOnlyWhatComesBackUnchanged)
{
    const auto& p = GetParam();
    EXPECT_EQ(codec::fromUtf8(p.utf8), p.cp932);
    if (p.cp932) {
        EXPECT_EQ(codec::toUtf8(*p.cp932), p.utf8);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CodecRoundTrip, testing::Values(
    RoundTrip{"ascii", "photo_001.jpg", "photo_001.jpg"},
    RoundTrip{"backslash_and_tilde", "a\\b~c", "a\\b~c"},
    RoundTrip{"katakana_so", "\xE3\x82\xBD", "\x83\x5C"},
    RoundTrip{"kanji_hyo", "\xE8\xA1\xA8", "\x95\x5C"},
    RoundTrip{"halfwidth_katakana", "\xEF\xBD\xB1", "\xB1"},
    RoundTrip{"fullwidth_tilde", "\xEF\xBD\x9E", "\x81\x60"},
    RoundTrip{"wave_dash_refused", "\xE3\x80\x9C", std::nullopt},
    RoundTrip{"e_acute_refused", "caf\xC3\xA9", std::nullopt},
    RoundTrip{"invalid_utf8_refused", "\xFF\xFE", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Codec, RefusesBytesThatAreNotCp932)
{
    EXPECT_FALSE(codec::toUtf8("\x83"));           // a lone lead byte
    EXPECT_FALSE(codec::toUtf8("\xED\x40"));       // reads back as another code
    EXPECT_TRUE(codec::fromUtf8("\xE5\x86\x99\xE7\x9C\x9F")); // 写真
    EXPECT_FALSE(codec::fromUtf8("\xF0\x9F\x93\xB7"));         // an emoji
}

// The C library's converter, asked about one whole text and its way back, as the
// codec's answers are defined: a text converts only when it comes back unchanged.
class Reference {
public:
    std::optional<std::string> toUtf8(const std::string& cp932) { return roundTrip(m_toUtf8, m_toCp932, cp932); }
    std::optional<std::string> fromUtf8(const std::string& utf8) { return roundTrip(m_toCp932, m_toUtf8, utf8); }
    ~Reference()
    {
        iconv_close(m_toUtf8);
        iconv_close(m_toCp932);
    }

private:
    static std::optional<std::string> convert(iconv_t cd, const std::string& input)
    {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        std::string output(input.size() * 4 + 4, '\0');
        char* in = const_cast<char*>(input.data());
        char* out = output.data();
        std::size_t inLeft = input.size(), outLeft = output.size();
        if (iconv(cd, &in, &inLeft, &out, &outLeft) == std::size_t(-1)
            || iconv(cd, nullptr, nullptr, &out, &outLeft) == std::size_t(-1))
            return std::nullopt;
        output.resize(output.size() - outLeft);
        return output;
    }
    static std::optional<std::string> roundTrip(iconv_t there, iconv_t back, const std::string& text)
    {
        const auto converted = convert(there, text);
        if (!converted || convert(back, *converted) != text)
            return std::nullopt;
        return converted;
    }

    iconv_t m_toUtf8 = iconv_open("UTF-8", "CP932");
    iconv_t m_toCp932 = iconv_open("CP932", "UTF-8");
};

// Every text of one or two bytes, and every code point of the Basic Multilingual Plane
// (surrogates included, as the three bytes they would take), converts exactly as the
// C library would convert it; so do broken and overlong UTF-8 sequences, which must
// never turn into a character (C0 AF would otherwise be a "/").
TEST(Codec, AgreesWithTheCLibraryOnEveryCharacter)
{
    Reference reference;
    for (unsigned first = 0; first <= 0xFF; ++first) {
        const std::string single(1, char(first));
        ASSERT_EQ(codec::toUtf8(single), reference.toUtf8(single)) << std::hex << first;
        for (unsigned second = 0; second <= 0xFF; ++second) {
            const std::string pair{char(first), char(second)};
            ASSERT_EQ(codec::toUtf8(pair), reference.toUtf8(pair)) << std::hex << first << ' ' << second;
        }
    }
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        std::string utf8;
        if (c < 0x80) {
            utf8 = {char(c)};
        } else if (c < 0x800) {
            utf8 = {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
        } else {
            utf8 = {char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
        }
        ASSERT_EQ(codec::fromUtf8(utf8), reference.fromUtf8(utf8)) << std::hex << unsigned(c);
    }
    for (const std::string broken : {"\xC0\xAF", "\xE0\x80\xAF", "\xC1\xBF", "\x80", "\xE3\x82", "\xE3\x82\xBD\xBF",
                                     "\xF0\x9F\x93\xB7", "\xF8\x88\x80\x80\x80", "\xEF\xBF"}) {
        EXPECT_EQ(codec::fromUtf8(broken), std::nullopt);
        EXPECT_EQ(reference.fromUtf8(broken), std::nullopt);
    }
}

std::string Utf8Of(char32_t c)
{
    if (c < 0x80)
        return {char(c)};
    if (c < 0x800)
        return {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
    return {char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
}

// The C library's EUC-JP converter spells six characters otherwise than its CP932 one;
// 0x815C is U+2015 in both, so U+2014 EM DASH stays no character of either mapping.
TEST(CodecJisMapping, PairsAreWhereTheCLibrarysTablesDiffer)
{
    std::vector<std::tuple<unsigned, char32_t, char32_t>> pairs;
    for (const auto& pair : codec::mappingPairs())
        pairs.emplace_back(pair.cp932Code, pair.windows, pair.jis);
    EXPECT_EQ(pairs, (std::vector<std::tuple<unsigned, char32_t, char32_t>>{
                         {0x8160, 0xFF5E, 0x301C}, // 〜 WAVE DASH
                         {0x8161, 0x2225, 0x2016}, // ‖ DOUBLE VERTICAL LINE
                         {0x817C, 0xFF0D, 0x2212}, // − MINUS SIGN
                         {0x8191, 0xFFE0, 0x00A2}, // ¢
                         {0x8192, 0xFFE1, 0x00A3}, // £
                         {0x81CA, 0xFFE2, 0x00AC}, // ¬
                     }));
    EXPECT_FALSE(codec::fromUtf8("\xE2\x80\x94", codec::Mapping::Jis));
}

// Each pair converts under its own mapping and only there, and every other CP932
// character is spelled alike under both; a text that mixes the two spellings of the
// pairs round-trips under neither.
TEST(CodecJisMapping, SpellsOnlyThePairsOtherwise)
{
    for (const auto& pair : codec::mappingPairs()) {
        const std::string code{char(pair.cp932Code >> 8), char(pair.cp932Code & 0xFF)};
        EXPECT_EQ(codec::fromUtf8(Utf8Of(pair.jis), codec::Mapping::Jis), code);
        EXPECT_EQ(codec::toUtf8(code, codec::Mapping::Jis), Utf8Of(pair.jis));
        EXPECT_FALSE(codec::fromUtf8(Utf8Of(pair.jis)));
        EXPECT_FALSE(codec::fromUtf8(Utf8Of(pair.windows), codec::Mapping::Jis));
    }
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        const std::string text = code > 0xFF ? std::string{char(code >> 8), char(code & 0xFF)} : std::string(1, char(code));
        const auto windows = codec::toUtf8(text);
        if (std::none_of(codec::mappingPairs().begin(), codec::mappingPairs().end(),
                         [&](const auto& pair) { return pair.cp932Code == code; })) {
            ASSERT_EQ(codec::toUtf8(text, codec::Mapping::Jis), windows) << std::hex << code;
        }
    }
    const std::string mixed = "\xE3\x80\x9C\xEF\xBC\x8D"; // U+301C then U+FF0D
    EXPECT_FALSE(codec::fromUtf8(mixed));
    EXPECT_FALSE(codec::fromUtf8(mixed, codec::Mapping::Jis));
}

TEST(Codec, TellsUtf8FromOtherBytes)
{
    for (const std::string utf8 : {"", "abc", "\xE5\x86\x99", "\xF0\x9F\x93\xB7", "\xC3\xA9", "\xF4\x8F\xBF\xBF"})
        EXPECT_TRUE(codec::isUtf8(utf8)) << utf8;
    for (const std::string other : {"\x83\x65\x83\x58\x83\x67", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                    "\xE3\x82", "\x80", "\xFF"})
        EXPECT_FALSE(codec::isUtf8(other)) << other;
}

} // namespace
