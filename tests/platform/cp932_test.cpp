#include "platform/cp932.h"

#include "Cp932Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FindCase {
    const char* label;
    std::string text;
    char c;
    std::size_t first;
    std::size_t last;
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.label; }

class Cp932Find : public testing::TestWithParam<FindCase> {};

TEST_P(Cp932Find, StepsOverTrailBytes)
{
    const auto& p = GetParam();
    EXPECT_EQ(cp932::find(p.text, p.c), p.first);
    EXPECT_EQ(cp932::reverseFind(p.text, p.c), p.last);
}

INSTANTIATE_TEST_SUITE_P(Cases, Cp932Find, testing::Values(
    FindCase{"so_backslash", kSo + "\\" + kHyo, '\\', 2, 2},
    FindCase{"only_trail", kSo + kHyo, '\\', cp932::npos, cp932::npos},
    FindCase{"da_underscore", "a" + kDa + "_b_", '_', 3, 5},
    FindCase{"smallA_at", kSmallA + kSmallA, '@', cp932::npos, cp932::npos},
    FindCase{"mi_tilde", kMi + "~", '~', 2, 2},
    FindCase{"lead_at_end", std::string("x\x83"), '\x83', 1, 1},
    // Runs of lead-byte values: ャ is 0x83 0x83, so what follows it starts afresh,
    // while one more lead byte in front turns the run's last byte into a lead.
    FindCase{"even_lead_run", "\x83\x83\\", '\\', 2, 2},
    FindCase{"odd_lead_run", "\x81\x83\x83\\", '\\', cp932::npos, cp932::npos},
    FindCase{"lead_value_as_trail", "\x83\x83\x83", '\x83', 2, 2},
    FindCase{"ascii", "a.b.c", '.', 1, 3}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Cp932, FindAnyOfStepsBothTextAndSet)
{
    EXPECT_EQ(cp932::findAnyOf(kDa + "x_", "_ -"), 3u);
    EXPECT_EQ(cp932::findAnyOf(kMi + kSmallA, "~@"), cp932::npos);
    // A double-byte member of the set matches only that whole character, not a byte
    // of a neighbour that happens to equal its trail byte.
    EXPECT_EQ(cp932::findAnyOf("a\\" + kSo, kSo), 2u);
    EXPECT_EQ(cp932::findAnyOf("\\_", kSo), cp932::npos);
    EXPECT_EQ(cp932::findAnyOf("abc", ""), cp932::npos);
}

TEST(Cp932, FitLengthNeverSplitsACharacter)
{
    const std::string text = "ab" + kSo + "c";
    EXPECT_EQ(cp932::fitLength(text, 2), 2u);
    EXPECT_EQ(cp932::fitLength(text, 3), 2u);
    EXPECT_EQ(cp932::fitLength(text, 4), 4u);
    EXPECT_EQ(cp932::fitLength(text, 99), 5u);
}

} // namespace
