/*
 * Tests the conversion of a parsed record, from single rules up to whole lists. ConvertRecord is
 * checked for the prefix, number format and mark replacement it puts into the output record, and
 * SequenceNumbering for the numbers it hands out. ConvertRow adds parsing and composition for one
 * row and reports which text was cut. The last suite runs a small list through numbering and
 * ConvertRow in list order and compares output paths and names, with texts held as CP932 bytes.
 */
#include "EngineFixtures.h"

#include "engine/Conversion.h"

#include <algorithm>
#include <functional>

namespace {

constexpr std::int32_t kBehind = std::int32_t(kSeqBehindBit);

// The text counts only in Custom mode; the other modes take the prefix from the record's path or
// leave it empty.
ConvertSettings WithPrefix(PrefixMode mode, std::string text = {})
{
    ConvertSettings settings;
    settings.usePrefix = true;
    settings.prefixMode = mode;
    settings.prefixText = std::move(text);
    return settings;
}

struct PrefixCase : LabelledCase {
    // Folder relative to the target folder, with a leading backslash; empty for the target folder
    // itself.
    std::string path;
    ConvertSettings settings;
    std::string expected;
};

class ConvertRecordPrefix : public testing::TestWithParam<PrefixCase> {};

TEST_P(ConvertRecordPrefix, FollowsTheMode)
{
    const auto& c = GetParam();
    NameRecord out{};
    EXPECT_EQ(ConvertRecord(out, Parsed("a.txt", "", c.path), ElementOrder(), c.settings), 1);
    EXPECT_EQ(FieldText(out.prefix), c.expected);
    EXPECT_EQ(FieldText(out.path), c.path) << "the prefix is taken from the path, which stays";
}

// Mode and text are filled in on purpose, so that an empty result can only come from usePrefix
// being off.
ConvertSettings PrefixOff()
{
    ConvertSettings settings = WithPrefix(PrefixMode::Custom, "x");
    settings.usePrefix = false;
    return settings;
}

// AllDirs turns each separator into an underscore, the leading one included, so \Sub\Deep gives
// _Sub_Deep. SubDir takes what follows the last separator. Both must step through the path by
// whole characters: the second byte of kSo and kHyo looks like a backslash, and a plain byte
// search would split the character there.
INSTANTIATE_TEST_SUITE_P(Modes, ConvertRecordPrefix, testing::Values(
    PrefixCase{"all_dirs", "\\Sub\\Deep", WithPrefix(PrefixMode::AllDirs), "_Sub_Deep"},
    PrefixCase{"all_dirs_target_folder", "", WithPrefix(PrefixMode::AllDirs), ""},
    PrefixCase{"all_dirs_keeps_trail_bytes", "\\" + kSo + "\\" + kHyo + "x\\ab" + kSo, WithPrefix(PrefixMode::AllDirs),
               "_" + kSo + "_" + kHyo + "x_ab" + kSo},
    PrefixCase{"subdir", "\\Sub\\Deep", WithPrefix(PrefixMode::SubDir), "Deep"},
    PrefixCase{"subdir_target_folder", "", WithPrefix(PrefixMode::SubDir), ""},
    PrefixCase{"subdir_ends_in_trail_byte", "\\a\\b" + kSo, WithPrefix(PrefixMode::SubDir), "b" + kSo},
    PrefixCase{"subdir_trail_byte_is_no_separator", "\\" + kHyo + "x", WithPrefix(PrefixMode::SubDir), kHyo + "x"},
    PrefixCase{"custom", "\\Sub", WithPrefix(PrefixMode::Custom, Sjis("旅行_")), Sjis("旅行_")},
    PrefixCase{"no_mode_checked", "\\Sub", WithPrefix(PrefixMode::None, "x"), ""},
    PrefixCase{"prefix_off", "\\Sub", PrefixOff(), ""}),
    CaseLabel());

struct SeqFormatCase : LabelledCase {
    bool useSeq;
    int digits;
    bool behind;
    // Digit count and position bit in one value, as ComposeName reads it.
    std::int32_t expected;
};

class ConvertRecordSeqFormat : public testing::TestWithParam<SeqFormatCase> {};

TEST_P(ConvertRecordSeqFormat, KeepsOnlyThePositionBit)
{
    const auto& c = GetParam();
    // The position comes from the element order and not from the settings, so it survives when
    // numbering is off or the digit count is unusable.
    ElementOrder order;
    if (c.behind)
        order.SetSeqPosition(SeqPosition::Behind);
    ConvertSettings settings;
    settings.useSeq = c.useSeq;
    settings.digits = c.digits;
    NameRecord out{};
    ConvertRecord(out, Parsed("a.txt"), order, settings);
    EXPECT_EQ(out.seqFormat, c.expected);
}

// With numbering off, or a count of 0 or less, the digit part becomes 0 and only the position bit
// may remain: -5 behind gives plain kBehind. A negative count must not be combined as it is, since
// its high bits would spill over the position.
INSTANTIATE_TEST_SUITE_P(Formats, ConvertRecordSeqFormat, testing::Values(
    SeqFormatCase{"off", false, 3, false, 0},
    SeqFormatCase{"off_behind", false, 3, true, kBehind},
    SeqFormatCase{"front", true, 3, false, 3},
    SeqFormatCase{"behind", true, 3, true, kBehind | 3},
    // The digits box starts empty, which reads as 0: no number until a count is typed.
    SeqFormatCase{"empty_digits_box", true, 0, false, 0},
    SeqFormatCase{"empty_digits_box_behind", true, 0, true, kBehind},
    SeqFormatCase{"negative_digits_keep_the_position", true, -5, true, kBehind},
    // Only the box corrects its text into 1 to 10; the conversion takes what it reads.
    SeqFormatCase{"beyond_the_box_range", true, 25, false, 25}),
    CaseLabel());

// Without replaceMark the text that was parsed as the mark stays. An empty replacement is valid
// and removes the mark from the name. The field takes seven bytes, so eight are cut to "1234567"
// and the cut is reported.
TEST(ConvertRecord, ReplacementTextTakesTheMarksPlace)
{
    const NameRecord parsed = Parsed("x--y.txt", "--");
    ConvertSettings settings;
    NameRecord kept{};
    ConvertRecord(kept, parsed, ElementOrder(), settings);
    EXPECT_EQ(FieldText(kept.markText), "--");

    settings.replaceMark = true;
    settings.replaceText = "";
    NameRecord removed{};
    ConvertRecord(removed, parsed, ElementOrder(), settings);
    EXPECT_EQ(FieldText(removed.markText), "");

    settings.replaceText = "12345678";
    NameRecord tooLong{};
    EXPECT_EQ(ConvertRecord(tooLong, parsed, ElementOrder(), settings), kTextCut);
    EXPECT_EQ(FieldText(tooLong.markText), "1234567");
}

TEST(ConvertRecord, ReportsACustomPrefixThatDoesNotFit)
{
    NameRecord fits{};
    EXPECT_EQ(ConvertRecord(fits, Parsed("a"), ElementOrder(), WithPrefix(PrefixMode::Custom, std::string(259, 'p'))), 1);
    NameRecord cut{};
    // 258 bytes and a two-byte character make 260, one over the field. The character is dropped
    // whole, which leaves 258 bytes and not 259.
    EXPECT_EQ(ConvertRecord(cut, Parsed("a"), ElementOrder(), WithPrefix(PrefixMode::Custom, std::string(258, 'p') + kSo)),
              kTextCut);
    EXPECT_EQ(FieldText(cut.prefix), std::string(258, 'p'));
}

struct NumberingCase : LabelledCase {
    // True restarts at 1 whenever the path differs from that of the row before; false numbers the
    // whole list in one run.
    bool sameFolder;
    std::vector<std::string> paths;
    std::vector<int> expected;
};

class Numbering : public testing::TestWithParam<NumberingCase> {};

TEST_P(Numbering, NumbersRowsInListOrder)
{
    const auto& c = GetParam();
    // One object has to serve the whole list, because each number depends on the rows before it.
    SequenceNumbering numbering(c.sameFolder);
    std::vector<int> numbers;
    for (const auto& path : c.paths)
        numbers.push_back(numbering.next(path));
    EXPECT_EQ(numbers, c.expected);
}

// In the first case the last row returns to the empty path and gets 1, not 3: only neighbouring
// rows are compared, and no count is kept per folder. Rows of one folder must therefore stand
// together to be numbered through.
INSTANTIATE_TEST_SUITE_P(Modes, Numbering, testing::Values(
    NumberingCase{"same_folder_restarts", true, {"", "", "\\A", "\\A", ""}, {1, 2, 1, 2, 1}},
    NumberingCase{"one_numbering", false, {"", "", "\\A", "\\A", ""}, {1, 2, 3, 4, 5}},
    // Folders that differ only in the character before a trail byte are different.
    NumberingCase{"compared_byte_for_byte", true, {"\\" + kSo, "\\" + kSo, "\\" + kHyo}, {1, 2, 1}}),
    CaseLabel());

// One row through ConvertRow with texts just under, at and over each width.
struct RowWidthCase : LabelledCase {
    std::string path;
    std::string name;
    std::function<void(ConvertSettings&)> settings;
    // The text expected to be reported as cut; None means that the row converts and returns 1.
    CutText cut;
};

class ConvertRowWidths : public testing::TestWithParam<RowWidthCase> {};

TEST_P(ConvertRowWidths, ReportsWhichTextDoesNotFit)
{
    const auto& c = GetParam();
    ConvertSettings settings;
    c.settings(settings);
    ConvertedRow row;
    EXPECT_EQ(ConvertRow(DefaultAnalyzer(), ElementOrder(), settings, c.path, c.name, 1, row),
              c.cut == CutText::None ? 1 : kTextCut);
    EXPECT_EQ(row.cut, c.cut);
    if (c.cut == CutText::None) {
        // Holds because these cases use neither numbering nor an edited order, so composing gives
        // back the name behind its prefix.
        EXPECT_EQ(FieldText(row.out.name), CString(FieldText(row.out.prefix)) + c.name);
    }
}

// A name of the given length whose elements all fit: six 40-byte elements and a rest.
std::string LongName(std::size_t length)
{
    // Six blocks of 41 bytes make 246, so a length of 259 leaves 13 for the last element. The
    // length must be at least 246, because the subtraction below is unsigned.
    std::string name;
    for (int i = 0; i < 6; ++i)
        name += std::string(40, 'n') + "_";
    return name + std::string(length - name.size(), 'n');
}

const auto kDefaults = [](ConvertSettings&) {};
auto OutDir(std::string dir)
{
    // The text is captured by value, since the returned function runs long after this call has
    // ended.
    return [dir](ConvertSettings& s) { s.outMode = OutMode::Other; s.outDir = dir; };
}
auto CustomPrefix(std::size_t length)
{
    return [length](ConvertSettings& s) { s = WithPrefix(PrefixMode::Custom, std::string(length, 'p')); };
}

// CutText::Name covers more than the name: a path, output folder, prefix, replacement or composed
// result that is too long reports it as well. Extension and Element have values of their own, but
// a 300-byte name reports Name although its single element is too long too. An output folder is
// measured only when it is used. For the composed result, a 256-byte prefix and a_b make 259 and
// fit, while a_bc makes 260.
INSTANTIATE_TEST_SUITE_P(Widths, ConvertRowWidths, testing::Values(
    RowWidthCase{"name_259", "", LongName(259), kDefaults, CutText::None},
    RowWidthCase{"name_260", "", LongName(260), kDefaults, CutText::Name},
    RowWidthCase{"name_double_byte_across_end", "", LongName(258) + kDa, kDefaults, CutText::Name},
    RowWidthCase{"path_259", std::string(259, 'd'), "a.txt", kDefaults, CutText::None},
    RowWidthCase{"path_260", std::string(260, 'd'), "a.txt", kDefaults, CutText::Name},
    RowWidthCase{"path_double_byte_across_end", std::string(258, 'd') + kSo, "a.txt", kDefaults, CutText::Name},
    RowWidthCase{"extension_8", "", "a.markdown", kDefaults, CutText::Extension},
    RowWidthCase{"element_64", "", std::string(64, 'e') + ".txt", kDefaults, CutText::Element},
    // 80 bytes without a delimiter: one element, far below the name limit.
    RowWidthCase{"japanese_name_in_one_element", "",
                 Sjis("京都旅行二日目の朝に清水寺の舞台から見た紅葉と市街地と遠くの山並みの眺め写真.jpg"), kDefaults,
                 CutText::Element},
    RowWidthCase{"name_before_its_element", "", std::string(300, 'e'), kDefaults, CutText::Name},
    RowWidthCase{"out_dir_259", "", "a.txt", OutDir(std::string(259, 'o')), CutText::None},
    RowWidthCase{"out_dir_260", "", "a.txt", OutDir(std::string(260, 'o')), CutText::Name},
    RowWidthCase{"unused_out_dir_260", "", "a.txt",
                 [](ConvertSettings& s) { s.outMode = OutMode::Same; s.outDir = std::string(260, 'o'); },
                 CutText::None},
    RowWidthCase{"prefix_260", "", "a", CustomPrefix(260), CutText::Name},
    RowWidthCase{"composed_259", "", "a_b", CustomPrefix(256), CutText::None},
    RowWidthCase{"composed_260", "", "a_bc", CustomPrefix(256), CutText::Name},
    RowWidthCase{"replacement_8", "", "a.txt",
                 [](ConvertSettings& s) { s.replaceMark = true; s.replaceText = "12345678"; }, CutText::Name}),
    CaseLabel());

// An empty name returns 0, apart from both success and kTextCut, and the row keeps what it held
// before the call.
TEST(ConvertRow, EmptyNameStopsTheRow)
{
    ConvertedRow row;
    CopyField(row.out.name, "untouched");
    EXPECT_EQ(ConvertRow(DefaultAnalyzer(), ElementOrder(), ConvertSettings(), "\\A", "", 1, row), 0);
    EXPECT_EQ(FieldText(row.out.name), "untouched");
}

TEST(ConvertRow, MarkIsTheFirstSevenBytesOfItsText)
{
    ConvertSettings settings;
    // Eight bytes for a seven-byte field: the two-byte character would be split, so the mark
    // becomes "123456". Unlike a replacement text that is too long, this shortening is not
    // reported, and the row returns 1.
    settings.markDelim = "123456" + kSo;
    ConvertedRow row;
    EXPECT_EQ(ConvertRow(DefaultAnalyzer(), ElementOrder(), settings, "", "a123456b", 1, row), 1);
    EXPECT_EQ(FieldText(row.out.markText), "123456");
    // The parser stores a star in the slot where it found the mark; the text itself stays in
    // markText.
    EXPECT_EQ(Delimiters(row.out)[0], "*");
}

// The fields are number, output folder, prefix, eight elements and extension. Elements keep their
// parsed places whatever the entry order says, so x stays first and z third, with the deleted
// second one empty between them. Commas inside a field are written as they are, without quoting.
// The line is appended, and earlier buffer content stays.
TEST(ExportLine, TwelveFieldsInParsePositionWithCrLf)
{
    ElementOrder order;
    order.SetEntries({3, 256, 1});
    order.MarkDeleted(2);
    ConvertSettings settings = WithPrefix(PrefixMode::Custom, "a,b");
    settings.outMode = OutMode::Other;
    settings.outDir = "D:\\" + kHyo;
    ConvertedRow row;
    ConvertRow(DefaultAnalyzer(), order, settings, "\\Sub", "x_y_z.txt", 12, row);
    // Eleven separators and the prefix's own comma.
    const CString line = "12,D:\\" + kHyo + ",a,b,x,,z,,,,,,txt\r\n";

    CString buffer = "previous\r\n";
    AppendExportLine(row, buffer);
    EXPECT_EQ(buffer, "previous\r\n" + line);
}

// The whole chain over a small list, as the converted-list stage runs it: parse,
// element order, conversion rules, numbering, composition and output path.
struct Row {
    std::string path;
    std::string name;
    friend bool operator==(const Row&, const Row&) = default;
};

// GoogleTest calls this for a row in a failure message. The fields are CP932 bytes, so they are
// converted to UTF-8 first, and a text that cannot be converted prints as "?".
void PrintTo(const Row& row, std::ostream* os)
{
    *os << codec::toUtf8(row.path).value_or("?") << " | " << codec::toUtf8(row.name).value_or("?");
}

std::vector<Row> ConvertList(const std::vector<Row>& rows, const ConvertSettings& settings, const ElementOrder& order)
{
    CNameAnalyzer analyzer;
    // The star has to be added to the standard delimiters for the parser to look for the mark as
    // well.
    analyzer.SetDelimiters((settings.stdDelims + "*").c_str());
    // Rows that stay in their own folders are numbered per folder; rows sent to one output folder
    // share a single run.
    SequenceNumbering numbering(settings.outMode == OutMode::Same);
    std::vector<Row> converted;
    // Reused for all rows, so each result is copied into converted before the next ConvertRow
    // overwrites it.
    ConvertedRow row;
    for (const auto& current : rows) {
        const int number = numbering.next(current.path);
        EXPECT_EQ(ConvertRow(analyzer, order, settings, current.path, current.name, number, row), 1);
        converted.push_back({row.outputPath, CString(FieldText(row.out.name))});
    }
    return converted;
}

std::vector<Row> SjisRows(std::initializer_list<std::pair<const char*, const char*>> rows)
{
    std::vector<Row> converted;
    for (const auto& [path, name] : rows)
        converted.push_back({Sjis(path), Sjis(name)});
    return converted;
}

// Rows of one folder stand next to each other, as numbering per folder needs. The names differ in
// their delimiters and element counts, and some hold double-byte text.
const std::vector<Row> kList = SjisRows({
    {"", "IMG_20240101_123456.jpg"},
    {"", "IMG_20240101_123457.jpg"},
    {"\\旅行", "2006-05-03_旅行.jpeg"},
    {"\\旅行", "ダンス~表.mp4"},
    {"\\旅行\\ソウル", "市場 ソウル.jpg"},
});

struct ChainCase : LabelledCase {
    std::function<void(ConvertSettings&, ElementOrder&)> setup;
    std::vector<Row> expected;
};

class FullChain : public testing::TestWithParam<ChainCase> {};

TEST_P(FullChain, GivesTheNewNames)
{
    const auto& c = GetParam();
    ConvertSettings settings;
    ElementOrder order;
    c.setup(settings, order);
    EXPECT_EQ(ConvertList(kList, settings, order), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Settings, FullChain, testing::Values(
    ChainCase{"defaults_keep_every_name", [](ConvertSettings&, ElementOrder&) {}, kList},
    ChainCase{"numbered_per_folder",
              [](ConvertSettings& s, ElementOrder&) { s.useSeq = true; s.digits = 3; },
              SjisRows({{"", "001 IMG_20240101_123456.jpg"},
                        {"", "002 IMG_20240101_123457.jpg"},
                        {"\\旅行", "001 2006-05-03_旅行.jpeg"},
                        {"\\旅行", "002 ダンス~表.mp4"},
                        {"\\旅行\\ソウル", "001 市場 ソウル.jpg"}})},
    ChainCase{"behind_subfolder_prefix_first_element_dropped_other_folder",
              [](ConvertSettings& s, ElementOrder& o) {
                  // For the third row, dropping 2006 leaves -05-03_旅行, the last folder goes in
                  // front, and the number follows before the extension: 旅行-05-03_旅行 03.jpeg. It is
                  // 03 and not 01 because the output goes to one folder.
                  s.useSeq = true;
                  s.digits = 2;
                  s.usePrefix = true;
                  s.prefixMode = PrefixMode::SubDir;
                  s.outMode = OutMode::Other;
                  s.outDir = Sjis("D:\\整理");
                  o.SetSeqPosition(SeqPosition::Behind);
                  o.MarkDeleted(1);
              },
              SjisRows({{"D:\\整理", "_20240101_123456 01.jpg"},
                        {"D:\\整理", "_20240101_123457 02.jpg"},
                        {"D:\\整理", "旅行-05-03_旅行 03.jpeg"},
                        {"D:\\整理", "旅行~表 04.mp4"},
                        {"D:\\整理", "ソウル ソウル 05.jpg"}})},
    ChainCase{"mark_replaced_all_folders_prefix",
              [](ConvertSettings& s, ElementOrder&) {
                  // Only underscores parsed from the name are replaced. The hyphens in 2006-05-03
                  // are delimiters of their own, and the underscores that AllDirs puts into the
                  // prefix stay, as in _旅行2006-05-03-旅行.jpeg.
                  s.markDelim = "_";
                  s.replaceMark = true;
                  s.replaceText = "-";
                  s.usePrefix = true;
                  s.prefixMode = PrefixMode::AllDirs;
              },
              SjisRows({{"", "IMG-20240101-123456.jpg"},
                        {"", "IMG-20240101-123457.jpg"},
                        {"\\旅行", "_旅行2006-05-03-旅行.jpeg"},
                        {"\\旅行", "_旅行ダンス~表.mp4"},
                        {"\\旅行\\ソウル", "_旅行_ソウル市場 ソウル.jpg"}})},
    ChainCase{"reordered_with_a_set_delimiter",
              [](ConvertSettings&, ElementOrder& o) {
                  // 256 stands for the first delimiter and 512 for the second, so 2006-05-03_旅行
                  // becomes 03, its own hyphen, 05, the set plus and 2006. The fourth element is
                  // not listed and drops out. With only two elements, entries 3 and 512 are empty
                  // and add nothing, which gives 表+ダンス.
                  o.SetEntries({3, 512, 2, 256, 1});
                  o.SetDelimiterText(1, "+");
              },
              SjisRows({{"", "123456_20240101+IMG.jpg"},
                        {"", "123457_20240101+IMG.jpg"},
                        {"\\旅行", "03-05+2006.jpeg"},
                        {"\\旅行", "表+ダンス.mp4"},
                        {"\\旅行\\ソウル", "ソウル+市場.jpg"}})}),
    CaseLabel());

} // namespace
