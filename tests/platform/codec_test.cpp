#include "platform/codec.h"

#include <gtest/gtest.h>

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

} // namespace
