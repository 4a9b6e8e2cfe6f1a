/*
 * Checks the text form of a rule set by writing it, reading it back and damaging it. Start rules
 * are edited, written with WriteRuleSet and read with ReadRuleSet, and the result is compared both
 * as rules and as bytes. A second table feeds broken texts to the reader and, for bad values,
 * hands the same value to ApplyRuleSetEntry. Texts are held in CP932 in memory and spelled in
 * UTF-8 in the file, with escapes for bytes that would not survive the way there and back.
 */
#include "EngineFixtures.h"

#include "engine/PhotoDates.h"
#include "engine/RuleSet.h"

#include <functional>

namespace {

// The rules of an element order that the conversion follows: the pieces in their
// order, the drops, the given texts and the side of the number.
struct OrderRules {
    // Elements are their plain numbers, and delimiter n is n * 256, so 3 is e3 and 768 is d3.
    CUIntArray entries;
    // One flag per piece in the default order, not in the order of entries, so flags of two
    // differently arranged orders still line up.
    std::vector<bool> dropped;
    // One slot per delimiter. No value means that no text was given, while an empty string means
    // the delimiter was given as nothing; the file spells these d2 and d2="".
    std::vector<std::optional<std::string>> given;
    bool behind = false;
    bool operator==(const OrderRules&) const = default;
};

// Reduces an order to plain values that the defaulted comparison can handle. The number's position
// counts only by its sign: below zero is behind the name.
OrderRules RulesOf(const ElementOrder& order)
{
    OrderRules rules{order.entries(), {}, {}, order.seqPosition() < 0};
    for (const std::uint32_t entry : ElementOrder::DefaultOrder())
        rules.dropped.push_back(order.IsDropped(entry));
    // Delimiters are numbered from 1, so the slot for delimiter n is given[n - 1].
    for (int n = 1; n <= kDelimiterCount; ++n) {
        const auto text = order.GivenText(n);
        rules.given.push_back(text ? std::optional<std::string>(*text) : std::nullopt);
    }
    return rules;
}

// Compares with EXPECT_TRUE on the result of ==, so a failure says only which half differs,
// settings or order, and prints no values.
void ExpectSameRules(const RuleSet& read, const RuleSet& written)
{
    EXPECT_TRUE(read.settings == written.settings);
    EXPECT_TRUE(RulesOf(read.order) == RulesOf(written.order));
}

// The file the window writes at its start: it fixes the keys, their order and the
// spelling of every default value, which the command-line tool's options share.
TEST(RuleSet, StartRulesAreWrittenInTheDocumentedForm)
{
    EXPECT_EQ(WriteRuleSet(StartRuleSet()),
              "fylora-rules 1\n"
              "target=\n"
              "extensions=\n"
              "no-subfolders=no\n"
              "delimiters=_ -.~()@#\n"
              "mark=\n"
              "sequence=no\n"
              "digits=0\n"
              "sequence-position=front\n"
              "restart-each-day=no\n"
              "prefix=no\n"
              "prefix-mode=none\n"
              "prefix-text=\n"
              "date-format=%Y%m%d_%H%M%S\n"
              "date-fallback=yes\n"
              "order-by-date=no\n"
              "replace-mark=no\n"
              "replacement=\n"
              "output=same\n"
              "output-folder=\n"
              "order=e1 d1 e2 d2 e3 d3 e4 d4 e5 d5 e6 d6 e7 d7 e8\n");
    // One key for each line after the header in the text above. Counted there from zero, entry 2
    // is no-subfolders, which takes yes or no, and entry 3 is delimiters, which takes a text.
    ASSERT_EQ(RuleSetKeys().size(), 20u);
    EXPECT_TRUE(RuleSetKeys()[2].isSwitch);
    EXPECT_FALSE(RuleSetKeys()[3].isSwitch);
}

struct RoundTripCase : LabelledCase {
    // Applied to fresh start rules, so a case names just what it changes.
    std::function<void(RuleSet&)> edit;
    // May span neighbouring lines joined by a newline, as digits_and_modes does to check two
    // entries at once.
    std::string line; // a line the file must hold, as the format spells it
};

class RuleSetRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// Saved, read and saved again: the same rules and the same bytes.
TEST_P(RuleSetRoundTrip, GivesTheRulesBackByteForByte)
{
    RuleSet rules = StartRuleSet();
    GetParam().edit(rules);
    const std::string text = WriteRuleSet(rules);
    // The newlines on both sides make the match cover whole lines, so digits=1 would not be found
    // inside digits=10.
    EXPECT_NE(text.find("\n" + GetParam().line + "\n"), std::string::npos) << text;

    const RuleSetReading reading = ReadRuleSet(text);
    // Stops here on a failed reading, since comparing the rules after it would only bury the
    // reported line and key.
    ASSERT_EQ(reading.problem, RuleSetProblem::None) << reading.line << " " << reading.key;
    ExpectSameRules(reading.rules, rules);
    // Also catches a spelling that reads back correctly but would change on the next save.
    EXPECT_EQ(WriteRuleSet(reading.rules), text);
}

// Writing this as the character ≒ would bring back other bytes, so the raw_bytes_escaped case
// expects the two bytes as escapes.
const std::string kNecNearlyEqual = "\x87\x90"; // ≒ by its NEC code, which reads back as 0x81E0

void Reorder(RuleSet& r)
{
    // The default order backwards: 8 is e8, 1792 is 7 * 256 and so d7, and so on down to e1.
    r.order.SetEntries({8, 1792, 7, 1536, 6, 1280, 5, 1024, 4, 768, 3, 512, 2, 256, 1});
}

// One case per kind of value: switches, numbers, named modes, folders and free texts. The line of
// each case pins the spelling, and the round trip covers the other fields that its edit sets.
INSTANTIATE_TEST_SUITE_P(Fields, RuleSetRoundTrip, testing::Values(
    RoundTripCase{"start", [](RuleSet&) {}, "digits=0"},
    RoundTripCase{"every_switch_on", [](RuleSet& r) {
        auto& s = r.settings;
        s.noSubdirs = s.useSeq = s.seqPerDay = s.usePrefix = s.replaceMark = s.orderByDate = true;
        // This switch is on in the start rules, so turning it off is the change that shows whether
        // it was stored.
        s.dateFallback = false;
    }, "date-fallback=no"},
    RoundTripCase{"digits_and_modes", [](RuleSet& r) {
        r.settings.digits = kMaxDigits;
        r.settings.prefixMode = PrefixMode::PhotoDate;
        r.settings.outMode = OutMode::Other;
        // Written as a word, behind, where the start rules have front.
        r.order.SetSeqPosition(SeqPosition::Behind);
    }, "digits=10\nsequence-position=behind"},
    RoundTripCase{"no_output_button", [](RuleSet& r) { r.settings.outMode = OutMode::None; }, "output=none"},
    RoundTripCase{"prefix_subfolder", [](RuleSet& r) { r.settings.prefixMode = PrefixMode::SubDir; },
                  "prefix-mode=subfolder"},
    // 表 and ソ end in the byte of "\", which is no backslash to escape.
    RoundTripCase{"folders_with_trail_byte_5c", [](RuleSet& r) {
        // Built from CP932 bytes, while the expected line is UTF-8. A writer that looked for
        // backslashes byte by byte would double the second byte of each of these characters.
        r.settings.targetDir = "/home/" + kHyo + "/" + kSo;
    }, "target=/home/表/ソ"},
    RoundTripCase{"folder_typed_with_backslashes", [](RuleSet& r) { r.settings.outDir = "D:\\out"; },
                  "output-folder=D:\\\\out"},
    RoundTripCase{"texts_in_utf8", [](RuleSet& r) {
        r.settings.prefixText = Sjis("旅行 ｶﾒﾗ～");
        r.settings.extensions = "jpg png";
        r.settings.dateFormat = CString(kPhotoDatePresets[3]);
        r.settings.stdDelims = "_" + kDa;
        r.settings.markDelim = "--";
        r.settings.replaceText = kSo;
    }, "prefix-text=旅行 ｶﾒﾗ～"},
    RoundTripCase{"raw_bytes_escaped", [](RuleSet& r) {
        // Three reasons for an escape in one text: a tab is a control character, the NEC code
        // would read back as another code, and the final 0x81 is a lead byte with no trail byte.
        r.settings.prefixText = "a\tb" + kNecNearlyEqual + "\x81" ;
        r.settings.extensions = "\x80\xA0\xFD";
        r.settings.replaceText = "\x7F";
    }, "prefix-text=a\\x09b\\x87\\x90\\x81"},
    RoundTripCase{"backslash_and_quote_in_a_text", [](RuleSet& r) { r.settings.prefixText = "x\\\"y"; },
                  "prefix-text=x\\\\\\x22y"},
    RoundTripCase{"equals_and_hash_in_a_text", [](RuleSet& r) { r.settings.prefixText = "#a=b"; },
                  "prefix-text=#a=b"}),
    CaseLabel());

// The order entry alone: arrangement, drops and given texts, each in the spelling the format fixes
// for it.
INSTANTIATE_TEST_SUITE_P(Orders, RuleSetRoundTrip, testing::Values(
    RoundTripCase{"reversed", Reorder, "order=e8 d7 e7 d6 e6 d5 e5 d4 e4 d3 e3 d2 e2 d1 e1"},
    RoundTripCase{"drops", [](RuleSet& r) {
        // Reordered first, so that the drops are seen to keep their places in the new arrangement.
        // A dropped piece stays in the list with a minus before it: 1792 becomes -d7 in second
        // place.
        Reorder(r);
        r.order.MarkDeleted(1);
        r.order.MarkDeleted(8);
        r.order.MarkDeleted(1792);
    }, "order=-e8 -d7 e7 d6 e6 d5 e5 d4 e4 d3 e3 d2 e2 d1 -e1"},
    RoundTripCase{"given_texts", [](RuleSet& r) {
        r.order.SetDelimiterText(1, "+");
        // Must come back as an empty given text and not as no text, so it is written with empty
        // quotes.
        r.order.SetDelimiterText(2, "");
        r.order.SetDelimiterText(3, kDa.c_str());
        // The quote inside the text is escaped as \x22, since a bare one would end the text early.
        // The space needs no escape within the quotes.
        r.order.SetDelimiterText(4, "\" ");
        // MarkDeleted takes the entry value, 5 * 256 = 1280 for d5, while SetDelimiterText takes
        // the plain delimiter number.
        r.order.MarkDeleted(5 << 8);
    }, "order=e1 d1=\"+\" e2 d2=\"\" e3 d3=\"ダ\" e4 d4=\"\\x22 \" e5 -d5 e6 d6 e7 d7 e8"},
    RoundTripCase{"drop_then_text", [](RuleSet& r) {
        // Giving a text to a dropped delimiter brings it back: the expected line has d1="~"
        // without a minus.
        r.order.MarkDeleted(256);
        r.order.SetDelimiterText(1, "~");
    }, "order=e1 d1=\"~\" e2 d2 e3 d3 e4 d4 e5 d5 e6 d6 e7 d7 e8"}),
    CaseLabel());

struct DamagedCase : LabelledCase {
    std::string text;
    RuleSetProblem problem;
    std::size_t line;
    // Empty where the problem is not tied to a key, such as a line without an equals sign.
    std::string key;
};

class RuleSetDamaged : public testing::TestWithParam<DamagedCase> {};

// A damaged or foreign file gives no rules; its first problem is named with its line
// and key. The same value given alone leaves the rules as they were.
TEST_P(RuleSetDamaged, GivesNothingAndNamesTheProblem)
{
    const auto& c = GetParam();
    const RuleSetReading reading = ReadRuleSet(c.text);
    EXPECT_EQ(reading.problem, c.problem);
    EXPECT_EQ(reading.line, c.line);
    EXPECT_EQ(reading.key, c.key);
    // Entries read before the problem must not remain: kHead turns the sequence on ahead of the
    // bad line, yet the rules must equal the start rules.
    EXPECT_EQ(WriteRuleSet(reading.rules), WriteRuleSet(StartRuleSet()));

    // The other problems concern the file, the line or the key, so they leave no known key with a
    // value to apply.
    if (c.problem != RuleSetProblem::BadValue)
        return;
    RuleSet rules = StartRuleSet();
    // Moves the rules away from the start, so that a failed entry which reset them would be
    // noticed as well as one that half applied.
    rules.settings.markDelim = "@@";
    rules.order.MarkDeleted(2);
    const std::string before = WriteRuleSet(rules);
    // Takes the last line with its newline; searching from size - 2 skips that final newline. For
    // prefix=1 the line has 9 characters and the key 6, so the value starts at 7 and has 9 - 6 - 2
    // = 1 character.
    const std::string line = c.text.substr(c.text.rfind('\n', c.text.size() - 2) + 1);
    const std::string value = line.substr(c.key.size() + 1, line.size() - c.key.size() - 2);
    EXPECT_EQ(ApplyRuleSetEntry(rules, c.key, value), RuleSetProblem::BadValue);
    EXPECT_EQ(WriteRuleSet(rules), before);
}

// A good header and one good entry, which put the line under test third. The repeated_key case
// relies on sequence being set here.
const std::string kHead = "fylora-rules 1\nsequence=yes\n";

// For texts whose last line has a known key and a value it refuses. The key must be the part
// before the equals sign, because the test cuts the value out by the key's length.
DamagedCase Bad(std::string label, std::string line, std::string key)
{
    return {{std::move(label)}, kHead + line + "\n", RuleSetProblem::BadValue, 3, std::move(key)};
}

INSTANTIATE_TEST_SUITE_P(Files, RuleSetDamaged, testing::Values(
    DamagedCase{{"empty"}, "", RuleSetProblem::NotARuleSet, 1, ""},
    DamagedCase{{"settings_file"}, "[General]\ngeometry=@ByteArray()\n", RuleSetProblem::NotARuleSet, 1, ""},
    DamagedCase{{"name_csv"}, "1,\\Sub,,a,,,,,,,,jpg\r\n", RuleSetProblem::NotARuleSet, 1, ""},
    DamagedCase{{"too_long"}, kHead + std::string(kMaxRuleSetBytes, '#'), RuleSetProblem::NotARuleSet, 1, ""},
    DamagedCase{{"bad_version"}, "fylora-rules x\n", RuleSetProblem::NotARuleSet, 1, ""},
    DamagedCase{{"later_version"}, "fylora-rules 2\ncolour=red\n", RuleSetProblem::NewerVersion, 1, ""},
    DamagedCase{{"no_equals"}, kHead + "digits\n", RuleSetProblem::NotAnEntry, 3, ""},
    DamagedCase{{"cut_short"}, kHead + "prefix-te", RuleSetProblem::NotAnEntry, 3, ""},
    DamagedCase{{"unknown_key"}, kHead + "colour=red\n", RuleSetProblem::UnknownKey, 3, "colour"},
    DamagedCase{{"key_with_space"}, kHead + "digits =3\n", RuleSetProblem::UnknownKey, 3, "digits "},
    DamagedCase{{"repeated_key"}, kHead + "sequence=no\n", RuleSetProblem::RepeatedKey, 3, "sequence"},
    Bad("switch_as_number", "prefix=1", "prefix"),
    Bad("digits_too_many", "digits=11", "digits"),
    Bad("digits_negative", "digits=-1", "digits"),
    Bad("digits_with_text", "digits=3x", "digits"),
    Bad("digits_empty", "digits=", "digits"),
    Bad("unknown_prefix_mode", "prefix-mode=folders", "prefix-mode"),
    Bad("unknown_output", "output=elsewhere", "output"),
    Bad("unknown_position", "sequence-position=middle", "sequence-position"),
    Bad("mark_too_long", "mark=abcd", "mark"),
    Bad("mark_forbidden", "mark=a:b", "mark"),
    Bad("replacement_too_long", "replacement=" + Sjis("ソソ"), "replacement"),
    Bad("delimiters_full_width", "delimiters=" + Sjis("ダ_"), "delimiters"),
    Bad("delimiters_forbidden", "delimiters=_|", "delimiters"),
    Bad("not_utf8", "prefix-text=\xff", "prefix-text"),
    Bad("no_cp932_character", "prefix-text=\xc3\xa9", "prefix-text"),
    Bad("raw_control_character", "prefix-text=a\tb", "prefix-text"),
    Bad("unknown_escape", "prefix-text=\\q", "prefix-text"),
    Bad("short_escape", "prefix-text=\\x4", "prefix-text"),
    Bad("nul_escape", "prefix-text=\\x00", "prefix-text"),
    Bad("order_missing_a_piece", "order=e1 d1 e2 d2 e3 d3 e4 d4 e5 d5 e6 d6 e7 d7", "order"),
    Bad("order_piece_twice", "order=e1 d1 e2 d2 e3 d3 e4 d4 e5 d5 e6 d6 e7 d7 e1", "order"),
    Bad("order_no_such_piece", "order=e1 d1 e2 d2 e3 d3 e4 d4 e5 d5 e6 d6 e7 d8 e8", "order"),
    Bad("order_commas", "order=e1,d1,e2,d2,e3,d3,e4,d4,e5,d5,e6,d6,e7,d7,e8", "order"),
    Bad("order_element_text", "order=e1=\"x\" d1 e2 d2 e3 d3 e4 d4 e5 d5 e6 d6 e7 d7 e8", "order"),
    Bad("order_dropped_text", "order=e1 -d1=\"x\" e2 d2 e3 d3 e4 d4 e5 d5 e6 d6 e7 d7 e8", "order"),
    Bad("order_text_too_long", "order=e1 d1=\"abc\" e2 d2 e3 d3 e4 d4 e5 d5 e6 d6 e7 d7 e8", "order"),
    Bad("order_text_forbidden", "order=e1 d1=\"/\" e2 d2 e3 d3 e4 d4 e5 d5 e6 d6 e7 d7 e8", "order"),
    Bad("order_text_open", "order=e1 d1=\"_ e2 d2 e3 d3 e4 d4 e5 d5 e6 d6 e7 d7 e8", "order"),
    Bad("order_text_glued", "order=e1 d1=\"_\"e2 d2 e3 d3 e4 d4 e5 d5 e6 d6 e7 d7 e8", "order")),
    CaseLabel());

// What a person writes by hand: a byte order mark, comments, blank lines, CR LF, only
// the keys that differ from the start, extra spaces in the order and the JIS spelling
// of 〜.
TEST(RuleSet, ReadsAHandWrittenFile)
{
    // The byte order mark is a literal of its own because a hex escape takes in every hex digit
    // after it, and the f of fylora would join \xBF. The last line ends in a space without a line
    // break and must still be read.
    const RuleSetReading reading = ReadRuleSet("\xEF\xBB\xBF"
                                               "fylora-rules 1\r\n"
                                               "# photos of the trip\r\n"
                                               "\r\n"
                                               "sequence=yes\r\n"
                                               "digits=3\r\n"
                                               "prefix-text=\xe3\x80\x9c\r\n"
                                               "order=e2  d1 e1 d2 e3 d3 e4 d4 e5 d5 e6 d6 e7 d7 e8 ");
    ASSERT_EQ(reading.problem, RuleSetProblem::None) << reading.line;
    RuleSet expected = StartRuleSet();
    expected.settings.useSeq = true;
    expected.settings.digits = 3;
    // The file holds U+301C, which must arrive as the same CP932 code that U+FF5E gives.
    expected.settings.prefixText = "\x81\x60";
    expected.order.SetEntries({2, 256, 1, 512, 3, 768, 4, 1024, 5, 1280, 6, 1536, 7, 1792, 8});
    ExpectSameRules(reading.rules, expected);
}

// An entry given alone, as a long option gives it, and a key that is none.
TEST(RuleSet, AppliesOneEntry)
{
    RuleSet rules = StartRuleSet();
    EXPECT_EQ(ApplyRuleSetEntry(rules, "target", "/srv/写真"), RuleSetProblem::None);
    // The value comes in as UTF-8 and is stored in CP932, just as when it is read from a file.
    EXPECT_EQ(rules.settings.targetDir, "/srv/" + Sjis("写真"));
    EXPECT_EQ(ApplyRuleSetEntry(rules, "order", "e1 d1 e2 d2 e3 d3 e4 d4 e5 d5 e6 d6 e7 d7 -e8"), RuleSetProblem::None);
    EXPECT_TRUE(rules.order.IsDropped(8));
    EXPECT_EQ(ApplyRuleSetEntry(rules, "rules", "x"), RuleSetProblem::UnknownKey);
}

} // namespace
