// The temporary names of a pass: the file's own name with what it is, cut short only
// where the whole would not fit into one name in any spelling on disk, and never
// inside a double-byte character.

#include "platform/temporarynames.h"

#include "Cp932Text.h"

#include "platform/codec.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

std::string Repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

struct NameCase {
    const char* what;
    std::string name;
    std::size_t kept; // bytes of the name before the suffix
};

void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << c.what;
}

class TemporaryNames : public testing::TestWithParam<NameCase> {};

TEST_P(TemporaryNames, KeepAsMuchOfTheNameAsFitsIntoOneName)
{
    const NameCase& c = GetParam();
    const std::string suffix = ".fylora-swap-12";

    const CString temporary = platform::temporaryName(c.name, platform::kSwapTemporary, 12);

    EXPECT_EQ(temporary, c.name.substr(0, c.kept) + suffix);
    for (const codec::Mapping mapping : {codec::Mapping::Windows, codec::Mapping::Jis}) {
        const auto native = codec::toUtf8(temporary, mapping);
        ASSERT_TRUE(native) << "a double-byte character was split";
        EXPECT_LE(native->size(), std::size_t(NAME_MAX));
    }
}

// The suffix ".fylora-swap-12" takes 15 of the 255 bytes, leaving 240.
INSTANTIATE_TEST_SUITE_P(
    Names, TemporaryNames,
    testing::Values(NameCase{"a short name stays whole", "photo.jpg", 9},
                    NameCase{"a long ASCII name", std::string(255, 'a'), 240},
                    // 85 kanji are 255 bytes of UTF-8: 80 of them fit.
                    NameCase{"double-byte characters", Repeated(Sjis("写"), 85), 160},
                    // ソ ends in the byte of "\", which must not end the kept part alone.
                    NameCase{"a trail byte that looks like a backslash", "a" + Repeated(kSo, 84), 1 + 79 * 2},
                    // A half-width katakana is one byte of CP932 and three of UTF-8.
                    NameCase{"half-width katakana", Repeated(Sjis("ｱ"), 85), 80},
                    // The JIS spelling writes "~" as three bytes.
                    NameCase{"tildes", std::string(200, '~'), 80}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

} // namespace
