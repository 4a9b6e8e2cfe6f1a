/*
 * Checks how an ElementOrder edits a parsed name, using records made by Parsed. Edits are held as
 * markers in the order itself, and Apply writes the parsed pieces into a separate record with
 * those markers carried out. Load instead fills the order's own work record, where the markers
 * stay visible as text. The entry list and the sequence position are separate state, so the tests
 * also check which of them each kind of reset leaves alone.
 */
#include "EngineFixtures.h"

#include "engine/ElementOrder.h"

#include <cstring>
#include <functional>

namespace {

// Elements are numbered 1 to 8, and the delimiter after element n is n * 256, so 512 stands
// between elements 2 and 3.
const CUIntArray kDefault = {1, 256, 2, 512, 3, 768, 4, 1024, 5, 1280, 6, 1536, 7, 1792, 8};

TEST(ElementOrder, NewModelPassesTheParseThrough)
{
    const ElementOrder order;
    EXPECT_EQ(order.entries(), kDefault);
    EXPECT_EQ(ElementOrder::DefaultOrder(), kDefault);

    // With "--" as the mark this name splits into eight elements and seven delimiters, so every
    // slot is filled and a lost one would show.
    const NameRecord parsed = Parsed("x--y_a_b_c_d_e_f.txt", "--", "\\Sub");
    NameRecord out{};
    // Comparing addresses shows that Apply returns the order's own list and not a copy.
    EXPECT_EQ(&order.Apply(out, parsed), &order.entries());
    EXPECT_EQ(Elements(out), Elements(parsed));
    EXPECT_EQ(Delimiters(out), Delimiters(parsed));
    EXPECT_EQ(FieldText(out.path), "\\Sub");
    EXPECT_EQ(FieldText(out.ext), "txt");
    EXPECT_EQ(FieldText(out.markText), "--");
    EXPECT_EQ(FieldText(out.name), "") << "Apply composes no name";
    EXPECT_EQ(out.seqFormat, 0);
}

// Each edit runs on a fresh order; the expected lists may stop early, as the test pads them to the
// full slot count.
struct MarkerCase : LabelledCase {
    std::function<void(ElementOrder&)> edit;
    std::string name;
    std::string mark;
    std::vector<std::string> elements;
    std::vector<std::string> delims;
};

class ElementOrderMarkers : public testing::TestWithParam<MarkerCase> {};

TEST_P(ElementOrderMarkers, ApplyHonoursThem)
{
    const auto& c = GetParam();
    ElementOrder order;
    c.edit(order);
    NameRecord out{};
    // No Load comes first: Apply needs only the markers and the record it is given.
    order.Apply(out, Parsed(c.name, c.mark));
    EXPECT_EQ(Elements(out), Padded(c.elements, kElementCount));
    EXPECT_EQ(Delimiters(out), Padded(c.delims, kDelimiterCount));
}

// MarkDeleted takes an entry value, so 256 drops delimiter 1, while SetDelimiterText takes the
// plain delimiter number 1.
INSTANTIATE_TEST_SUITE_P(Markers, ElementOrderMarkers, testing::Values(
    MarkerCase{"drop_element_3", [](ElementOrder& o) { o.MarkDeleted(3); },
               "a_b_c_d", "", {"a", "b", "", "d"}, {"_", "_", "_"}},
    MarkerCase{"set_delimiter_7_never_parsed", [](ElementOrder& o) { o.SetDelimiterText(7, "-"); },
               "a_b", "", {"a", "b"}, {"_", "", "", "", "", "", "-"}},
    MarkerCase{"set_empty_text_drops", [](ElementOrder& o) { o.SetDelimiterText(1, ""); },
               "a_b_c", "", {"a", "b", "c"}, {"", "_"}},
    MarkerCase{"set_double_byte_text", [](ElementOrder& o) { o.SetDelimiterText(2, kDa.c_str()); },
               "a_b_c", "", {"a", "b", "c"}, {"_", kDa}},
    MarkerCase{"drop_replaces_set_text", [](ElementOrder& o) { o.SetDelimiterText(1, "+"); o.MarkDeleted(256); },
               "a_b", "", {"a", "b"}, {""}},
    MarkerCase{"star_passes_unchanged", [](ElementOrder&) {}, "a--b", "--", {"a", "b"}, {"*"}},
    MarkerCase{"star_dropped", [](ElementOrder& o) { o.MarkDeleted(0x100); }, "a--b", "--", {"a", "b"}, {""}},
    // The editor keeps set texts to two bytes; a longer one must still stay inside
    // the slot and never split a character.
    MarkerCase{"long_text_cut_to_slot", [](ElementOrder& o) { o.SetDelimiterText(1, "abc"); },
               "a_b", "", {"a", "b"}, {"ab"}},
    MarkerCase{"long_text_cut_before_double_byte", [](ElementOrder& o) { o.SetDelimiterText(1, ("a" + kDa).c_str()); },
               "a_b", "", {"a", "b"}, {"a"}},
    MarkerCase{"values_naming_no_piece_are_ignored",
               [](ElementOrder& o) {
                   // One past either end: there is no element 9, and 0x800 is 8 * 256, a delimiter
                   // after the last element.
                   o.MarkDeleted(9);
                   o.MarkDeleted(0x800);
                   o.SetDelimiterText(0, "+");
                   o.SetDelimiterText(8, "+");
               },
               "a_b", "", {"a", "b"}, {"_"}}),
    CaseLabel());

TEST(ElementOrder, LoadFillsOnlyUnmarkedSlots)
{
    ElementOrder order;
    order.MarkDeleted(2);
    order.SetDelimiterText(1, "+");
    NameRecord first = Parsed("a_b_c.txt");
    CopyField(first.prefix, "P");
    order.Load(first);
    // In the work record "/" stands for a dropped element and ">" leads a set delimiter text;
    // Apply gives "" and "+" for the same markers.
    EXPECT_EQ(Elements(order.work()), Padded({"a", "/", "c"}, kElementCount));
    EXPECT_EQ(Delimiters(order.work()), Padded({">+", "_"}, kDelimiterCount));
    EXPECT_EQ(FieldText(order.work().ext), "txt");
    EXPECT_EQ(FieldText(order.work().prefix), "P");

    // Unmarked slots follow the record loaded last, emptied ones included.
    order.Load(Parsed("x-y"));
    EXPECT_EQ(Elements(order.work()), Padded({"x", "/", ""}, kElementCount));
    EXPECT_EQ(Delimiters(order.work()), Padded({">+", ""}, kDelimiterCount));
    EXPECT_EQ(FieldText(order.work().ext), "");
    EXPECT_EQ(FieldText(order.work().prefix), "");
}

TEST(ElementOrder, ResetAndRestoreDefaultOrder)
{
    ElementOrder order;
    // Starts 8, 1792, 7, so it differs from the default and a restore that did nothing would fail.
    const CUIntArray reversed(kDefault.rbegin(), kDefault.rend());
    order.SetEntries(reversed);
    order.SetSeqPosition(SeqPosition::Behind);
    order.MarkDeleted(1);
    order.SetDelimiterText(2, "+");
    order.Load(Parsed("a_b"));

    order.RestoreDefaultOrder();
    EXPECT_EQ(order.entries(), kDefault);
    EXPECT_EQ(FieldText(order.work().elements[0]), "/") << "restoring the order keeps the markers";

    order.SetEntries(reversed);
    order.Reset();
    EXPECT_EQ(order.entries(), kDefault);
    EXPECT_EQ(order.seqPosition(), -1) << "the position stays as the editor last stored it";
    const NameRecord zero{};
    // Comparing the whole record also catches text left behind a field's terminator, which
    // FieldText would not show.
    EXPECT_EQ(std::memcmp(&order.work(), &zero, sizeof zero), 0);

    order.SetSeqPosition(SeqPosition::Front);
    NameRecord out{};
    order.Apply(out, Parsed("a_b"));
    EXPECT_EQ(out.seqFormat, 1);
}

} // namespace
