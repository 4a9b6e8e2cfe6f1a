/*
 * Tests how ComposeName joins a record's number, prefix, elements, delimiters and extension into
 * its name field, and what it returns when the result does not fit. The first suite takes a name
 * through the steps of a real row: Parsed splits it, ElementOrder::Apply fills a second record and
 * yields the entry list, the case changes that record as a conversion would, and ComposeName works
 * from both. The second suite writes the record fields directly, so that piece lengths can be
 * chosen to the byte.
 */
#include "EngineFixtures.h"

#include "engine/ComposeName.h"
#include "engine/ElementOrder.h"

#include <functional>

namespace {

// Cast to the signed type of seqFormat, so that position and digit count share one value: kBehind
// | 3 asks for three digits behind the elements.
constexpr std::int32_t kBehind = std::int32_t(kSeqBehindBit);

struct ComposeCase : LabelledCase {
    std::string name;
    std::string mark;
    // Runs on a fresh order before Apply, so its changes reach both the record and the entry list.
    std::function<void(ElementOrder&)> edit;
    std::function<void(NameRecord&)> convert; // what the conversion pass adds
    std::string expected;
};

class ComposeNameCases : public testing::TestWithParam<ComposeCase> {};

TEST_P(ComposeNameCases, JoinsThePiecesInTheFrame)
{
    const auto& c = GetParam();
    ElementOrder order;
    c.edit(order);
    NameRecord out{};
    // Apply has to run before convert: it fills out from the parsed record, and convert then
    // overwrites single fields such as markText.
    const CUIntArray& entries = order.Apply(out, Parsed(c.name, c.mark));
    c.convert(out);
    EXPECT_EQ(ComposeName(out, entries), 1);
    EXPECT_EQ(FieldText(out.name), c.expected);
}

const auto kNoEdit = [](ElementOrder&) {};
const auto kAsParsed = [](NameRecord&) {};

// In an entry list a small value names an element and a multiple of 256 a delimiter, so {2, 256,
// 1} gives 001, the first underscore, then photo. Dropping element 2 leaves the delimiter before
// it, hence photo_.jpg. The digit count is a minimum width: 7 in three digits becomes 007, while
// 123 in two stays whole.
INSTANTIATE_TEST_SUITE_P(Names, ComposeNameCases, testing::Values(
    ComposeCase{"unchanged", "photo_001.jpg", "", kNoEdit, kAsParsed, "photo_001.jpg"},
    ComposeCase{"number_in_front", "photo_001.jpg", "", kNoEdit,
                [](NameRecord& r) { r.seqFormat = 3; r.seqNumber = 7; }, "007 photo_001.jpg"},
    ComposeCase{"number_behind", "photo_001.jpg", "", kNoEdit,
                [](NameRecord& r) { r.seqFormat = kBehind | 3; r.seqNumber = 7; }, "photo_001 007.jpg"},
    ComposeCase{"number_wider_than_digits", "photo_001.jpg", "", kNoEdit,
                [](NameRecord& r) { r.seqFormat = 2; r.seqNumber = 123; }, "123 photo_001.jpg"},
    ComposeCase{"behind_bit_without_digits", "photo_001.jpg", "", kNoEdit,
                [](NameRecord& r) { r.seqFormat = kBehind; r.seqNumber = 7; }, "photo_001.jpg"},
    ComposeCase{"prefix_after_front_number", "photo_001.jpg", "", kNoEdit,
                [](NameRecord& r) { r.seqFormat = 3; r.seqNumber = 7; CopyField(r.prefix, "_Sub"); }, "007 _Subphoto_001.jpg"},
    ComposeCase{"star_is_mark_text", "x--y.txt", "--", kNoEdit, kAsParsed, "x--y.txt"},
    ComposeCase{"star_is_replacement", "x--y.txt", "--", kNoEdit,
                [](NameRecord& r) { CopyField(r.markText, "+"); }, "x+y.txt"},
    ComposeCase{"star_replaced_by_nothing", "x--y.txt", "--", kNoEdit,
                [](NameRecord& r) { CopyField(r.markText, ""); }, "xy.txt"},
    ComposeCase{"no_extension", "readme", "", kNoEdit, kAsParsed, "readme"},
    ComposeCase{"name_ending_in_dot_loses_it", "notes.", "", kNoEdit, kAsParsed, "notes"},
    ComposeCase{"element_2_dropped", "photo_001.jpg", "", [](ElementOrder& o) { o.MarkDeleted(2); }, kAsParsed, "photo_.jpg"},
    ComposeCase{"entries_decide_the_order", "photo_001.jpg", "",
                [](ElementOrder& o) { o.SetEntries({2, 256, 1}); }, kAsParsed, "001_photo.jpg"},
    ComposeCase{"delimiter_7_placed_at_its_entry", "photo_001.jpg", "",
                [](ElementOrder& o) { o.SetDelimiterText(7, "-"); }, kAsParsed, "photo_001-.jpg"},
    ComposeCase{"pieces_copied_as_bytes", kDa + "_" + kSo + ".txt", "", kNoEdit, kAsParsed, kDa + "_" + kSo + ".txt"},
    ComposeCase{"empty_record", "", "", kNoEdit, kAsParsed, ""}),
    CaseLabel());

// Pieces adding up to just under, at and over the name field, and a double-byte
// character across its end. A cut name keeps its longest whole-character prefix.
struct ComposeWidthCase : LabelledCase {
    std::string prefix;
    std::string element;
    std::string ext;
    std::int32_t seqFormat;
    int result;
    std::string expected;
};

class ComposeNameWidths : public testing::TestWithParam<ComposeWidthCase> {};

TEST_P(ComposeNameWidths, ReportsACutName)
{
    const auto& c = GetParam();
    NameRecord rec{};
    CopyField(rec.prefix, c.prefix);
    CopyField(rec.elements[0], c.element);
    CopyField(rec.ext, c.ext);
    rec.seqFormat = c.seqFormat;
    // Set for every case, but it shows only where seqFormat holds a digit count.
    rec.seqNumber = 7;
    EXPECT_EQ(ComposeName(rec, ElementOrder::DefaultOrder()), c.result);
    EXPECT_EQ(FieldText(rec.name), c.expected);
}

std::string Ps(std::size_t count) { return std::string(count, 'p'); }
const std::string k55(55, 'e');

// The name field takes 259 bytes: 200 + 55 + 4 for ".txt" just fits, and one more byte costs the
// last "t". The number counts with its space, so "007 " + 251 + 4 is 259 again. A two-byte
// character after 258 bytes is dropped whole.
INSTANTIATE_TEST_SUITE_P(Widths, ComposeNameWidths, testing::Values(
    ComposeWidthCase{"fits_259", Ps(200), k55, "txt", 0, 1, Ps(200) + k55 + ".txt"},
    ComposeWidthCase{"over_by_one", Ps(200), k55 + "e", "txt", 0, kTextCut, Ps(200) + k55 + "e.tx"},
    ComposeWidthCase{"double_byte_fits_at_end", Ps(257), kDa, "", 0, 1, Ps(257) + kDa},
    ComposeWidthCase{"double_byte_across_end", Ps(258), kDa, "", 0, kTextCut, Ps(258)},
    ComposeWidthCase{"front_number_counts", Ps(251), "", "txt", 3, 1, "007 " + Ps(251) + ".txt"},
    ComposeWidthCase{"behind_number_counts", Ps(252), "", "txt", kBehind | 3, kTextCut, Ps(252) + " 007.tx"},
    // A record whose digit count nobody clamped still stays inside the field.
    ComposeWidthCase{"huge_digit_count", "", "", "", 0x7FFFFFFF, kTextCut, std::string(259, '0')}),
    CaseLabel());

} // namespace
