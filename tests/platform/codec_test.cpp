#include "platform/codec.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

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
    EXPECT_TRUE(codec::isRepresentable("\xE5\x86\x99\xE7\x9C\x9F")); // 写真
    EXPECT_FALSE(codec::isRepresentable("\xF0\x9F\x93\xB7"));        // an emoji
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

} // namespace
