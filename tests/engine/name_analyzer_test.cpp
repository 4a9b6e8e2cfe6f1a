#include "EngineFixtures.h"

#include <cstring>

namespace {

struct ParseCase : LabelledCase {
    std::string name;
    std::string mark;
    std::string ext;
    std::vector<std::string> elements;
    std::vector<std::string> delims;
};

class ParseWithDefaultDelimiters : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseWithDefaultDelimiters, CutsNameIntoPieces)
{
    const auto& c = GetParam();
    NameRecord rec{};
    CopyField(rec.name, c.name);
    CopyField(rec.markText, c.mark);
    EXPECT_EQ(DefaultAnalyzer().Parse(rec), 1);
    EXPECT_EQ(FieldText(rec.ext), c.ext);
    EXPECT_EQ(Elements(rec), Padded(c.elements, kElementCount));
    EXPECT_EQ(Delimiters(rec), Padded(c.delims, kDelimiterCount));
    EXPECT_EQ(FieldText(rec.name), c.name) << "the name itself is only read";
}

INSTANTIATE_TEST_SUITE_P(Names, ParseWithDefaultDelimiters, testing::Values(
    ParseCase{"photo", "photo_001.jpg", "", "jpg", {"photo", "001"}, {"_"}},
    ParseCase{"date", "2006-05-03_trip.jpeg", "", "jpeg", {"2006", "05", "03", "trip"}, {"-", "-", "_"}},
    ParseCase{"dot_left_in_stem_is_delimiter", "a.b.c", "", "c", {"a", "b"}, {"."}},
    ParseCase{"seventh_element_keeps_the_rest", "a_b_c_d_e_f_g_h.txt", "", "txt",
              {"a", "b", "c", "d", "e", "f", "g_h"}, {"_", "_", "_", "_", "_", "_"}},
    ParseCase{"empty_between", "a__b", "", "", {"a", "", "b"}, {"_", "_"}},
    ParseCase{"empty_first", "_a", "", "", {"", "a"}, {"_"}},
    ParseCase{"empty_last", "a_", "", "", {"a", ""}, {"_"}},
    ParseCase{"no_extension", "readme", "", "", {"readme"}, {}},
    ParseCase{"ends_in_dot", "notes.", "", "", {"notes"}, {}},
    ParseCase{"only_dot_at_start", ".memo", "", "memo", {""}, {}},
    ParseCase{"mark_wins_over_its_characters", "x--y-z.txt", "--", "txt", {"x", "y", "z"}, {"*", "-"}},
    ParseCase{"mark_is_a_standard_delimiter", "a_b", "_", "", {"a", "b"}, {"*"}},
    ParseCase{"mark_occurrences_do_not_overlap", "---", "--", "", {"", "", ""}, {"*", "-"}},
    ParseCase{"mark_never_reaches_the_extension", "a-b.-x", "-", "-x", {"a", "b"}, {"*"}},
    // Past the sixth delimiter the string is no delimiter any more: the seventh element
    // keeps the name's own text, never a placeholder that no name held.
    ParseCase{"mark_after_sixth_delimiter_keeps_its_text", "a_b_c_d_e_f_g--h.txt", "--", "txt",
              {"a", "b", "c", "d", "e", "f", "g--h"}, {"_", "_", "_", "_", "_", "_"}},
    // Trail bytes that look like delimiters, a dot or the mark stay inside their character.
    ParseCase{"trail_underscore", kDa + "_" + kSo + ".jpg", "", "jpg", {kDa, kSo}, {"_"}},
    ParseCase{"trail_at_and_tilde", kMi + kSmallA + "@x~" + kMi, "", "", {kMi + kSmallA, "x", kMi}, {"@", "~"}},
    ParseCase{"mark_starts_only_on_boundary", kDa + "@b", "_@", "", {kDa, "b"}, {"@"}},
    // ャ is 0x83 0x83, so ャ followed by "\" holds the bytes of ソ across a boundary.
    ParseCase{"double_byte_mark_only_on_boundary", "\x83\x83\\" + kSo, kSo, "", {"\x83\x83\\", ""}, {"*"}},
    ParseCase{"real_japanese_name", Sjis("2006-05-03_旅行(ダイビング).jpeg"), "", "jpeg",
              {"2006", "05", "03", Sjis("旅行"), Sjis("ダイビング"), ""}, {"-", "-", "_", "(", ")"}}),
    CaseLabel());

TEST(Parse, EmptyNameWritesNothing)
{
    NameRecord rec{};
    CopyField(rec.markText, "-");
    CopyField(rec.elements[0], "stale");
    const NameRecord before = rec;
    EXPECT_EQ(DefaultAnalyzer().Parse(rec), 0);
    EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0);
}

TEST(Parse, SetDecidesWhichCharactersCut)
{
    CNameAnalyzer starOnly;
    starOnly.SetDelimiters("*");
    NameRecord plain = {};
    CopyField(plain.name, "a_b-c d.txt");
    starOnly.Parse(plain);
    EXPECT_EQ(Elements(plain), Padded({"a_b-c d"}, kElementCount));

    // A double-byte member matches its whole character only: neither the lone "\"
    // nor the trail byte of 表 is taken for ソ, and the slot holds both bytes.
    CNameAnalyzer wide;
    wide.SetDelimiters((kSo + "*").c_str());
    NameRecord rec{};
    CopyField(rec.name, "a\\" + kHyo + kSo + "b");
    wide.Parse(rec);
    EXPECT_EQ(Elements(rec), Padded({"a\\" + kHyo, "b"}, kElementCount));
    EXPECT_EQ(Delimiters(rec), Padded({kSo}, kDelimiterCount));

    // Setting a new set replaces the old one entirely.
    wide.SetDelimiters("-*");
    NameRecord again{};
    CopyField(again.name, "a" + kSo + "b-c");
    wide.Parse(again);
    EXPECT_EQ(Elements(again), Padded({"a" + kSo + "b", "c"}, kElementCount));
}

// Texts just under, at and over each field's width, including a double-byte
// character across the boundary. A text that does not fit is cut on a character
// boundary and reported, and the rest of the name is still parsed.
struct WidthCase : LabelledCase {
    std::string name;
    int result;
    int element; // the piece checked: an element index, or -1 for the extension
    std::string expected;
};

class ParseWidths : public testing::TestWithParam<WidthCase> {};

TEST_P(ParseWidths, ReportsEveryCut)
{
    const auto& c = GetParam();
    NameRecord rec{};
    CopyField(rec.name, c.name);
    EXPECT_EQ(DefaultAnalyzer().Parse(rec), c.result);
    const std::string_view piece = c.element < 0 ? FieldText(rec.ext) : FieldText(rec.elements[c.element]);
    EXPECT_EQ(piece, c.expected);
}

const std::string k63(63, 'e');

INSTANTIATE_TEST_SUITE_P(Widths, ParseWidths, testing::Values(
    WidthCase{"ext_7", "a.abcdefg", 1, -1, "abcdefg"},
    WidthCase{"ext_8", "a.markdown", kTextCut, -1, "markdow"},
    WidthCase{"ext_double_byte_across_end", "a.abcdef" + kSo, kTextCut, -1, "abcdef"},
    WidthCase{"ext_double_byte_at_end", "a.abcde" + kSo, 1, -1, "abcde" + kSo},
    WidthCase{"element_63", k63 + "_x.txt", 1, 0, k63},
    WidthCase{"element_64", k63 + "e_x.txt", kTextCut, 0, k63},
    WidthCase{"element_double_byte_across_end", k63.substr(1) + kDa + "_x.txt", kTextCut, 0, k63.substr(1)},
    WidthCase{"element_double_byte_at_end", k63.substr(2) + kDa + "_x.txt", 1, 0, k63.substr(2) + kDa},
    WidthCase{"cut_element_leaves_the_rest", k63 + "e_x.txt", kTextCut, 1, "x"},
    WidthCase{"seventh_element_64", "a_b_c_d_e_f_" + k63 + "_", kTextCut, 6, k63}),
    CaseLabel());

} // namespace
