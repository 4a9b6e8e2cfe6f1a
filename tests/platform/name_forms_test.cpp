// Names in each of the forms a CP932 text can have on disk (UTF-8 by the Windows
// mapping, UTF-8 by the JIS mapping, raw CP932 bytes, the decomposition macOS writes
// of either UTF-8 form), on real trees: what a folder
// listing makes of them, which entry a path built from a listed name reaches, and in
// which form a rename writes the new name.

#include "platform/codec.h"
#include "platform/filemove.h"
#include "platform/filesystem.h"
#include "platform/movepass.h"

#include "MoveTestSupport.h"
#include "TestDir.h"
#include "TreeContents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using platform::NameForm;

// The CP932 text of a name written in either mapping.
CString Sjis(const std::string& utf8)
{
    if (auto windows = codec::fromUtf8(utf8))
        return *windows;
    return codec::fromUtf8(utf8, codec::Mapping::Jis).value();
}

// The JIS spelling of a name: the same CP932 text, UTF-8 by the JIS mapping.
std::string Jis(const std::string& windowsUtf8)
{
    return *codec::toUtf8(Sjis(windowsUtf8), codec::Mapping::Jis);
}

// A name as macOS writes it: が as か followed by U+3099.
std::string Nfd(const std::string& utf8)
{
    const auto decomposition = codec::decomposed(utf8);
    if (!decomposition || *decomposition == utf8)
        throw std::invalid_argument("test text has no decomposed form");
    return *decomposition;
}

CString Internal(const TestDir& dir, const CString& relative = {})
{
    return *platform::internalPath(dir.path()) + (relative.empty() ? CString() : "\\" + relative);
}

struct Listed {
    std::map<CString, NameForm> names;
    std::vector<platform::LeftOutEntry> leftOut;
};

Listed List(const TestDir& dir, const CString& folder = {})
{
    std::vector<platform::DirEntry> entries;
    Listed listed;
    EXPECT_TRUE(platform::listDirectory(Internal(dir, folder), entries, &listed.leftOut));
    for (const auto& entry : entries)
        listed.names[entry.name] = entry.form;
    return listed;
}

// One name of each pair and the forms besides: each is listed as its CP932 text in
// the form it has, and the path built from that text reaches that very file.
TEST(NameForms, EachFormIsListedAndItsPathReachesIt)
{
    struct Case {
        std::string native;
        CString text;
        NameForm form;
    };
    std::vector<Case> cases = {
        {"plain.jpg", "plain.jpg", NameForm::Windows},
        {"写真.jpg", Sjis("写真.jpg"), NameForm::Windows},
        {"～全角チルダ.jpg", Sjis("～全角チルダ.jpg"), NameForm::Windows},
        {std::string(Sjis("テスト.jpg")), Sjis("テスト.jpg"), NameForm::Raw},
        {std::string(Sjis("ソ表.jpg")), Sjis("ソ表.jpg"), NameForm::Raw}, // trail bytes 0x5C
        {"\x87\x90x.jpg", Sjis("≒x.jpg"), NameForm::Raw},         // NEC duplicate of 0x81E0
        {"\xED\x40\xED\x5C.jpg", "\xFA\x5C\xFA\x78.jpg", NameForm::Raw}, // NEC-selected IBM kanji
        {Nfd("ガイドブック.jpg"), Sjis("ガイドブック.jpg"), NameForm::Decomposed},
        {Nfd("ぱぴぷ_ソ.jpg"), Sjis("ぱぴぷ_ソ.jpg"), NameForm::Decomposed},
        {Nfd(Jis("〜がけ.jpg")), Sjis("〜がけ.jpg"), NameForm::DecomposedJis},
    };
    // Every pair's JIS code point, typed as an input method types it.
    for (const auto& pair : codec::mappingPairs()) {
        const CString text = CString{char(pair.cp932Code >> 8), char(pair.cp932Code & 0xFF)} + "x.jpg";
        cases.push_back({*codec::toUtf8(text, codec::Mapping::Jis), text, NameForm::Jis});
    }
    TestDir dir;
    for (const auto& c : cases)
        dir.file(c.native, "content of " + c.native);

    const Listed listed = List(dir);
    EXPECT_TRUE(listed.leftOut.empty());
    ASSERT_EQ(listed.names.size(), cases.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.native);
        ASSERT_TRUE(listed.names.count(c.text));
        EXPECT_EQ(listed.names.at(c.text), c.form);
        const auto resolved = platform::resolvePath(Internal(dir, c.text));
        ASSERT_TRUE(resolved);
        EXPECT_EQ(resolved->native, dir.path(c.native));
        EXPECT_EQ(resolved->lastForm, c.form);
        const bool repaired = c.form == NameForm::Raw || c.form == NameForm::Decomposed
            || c.form == NameForm::DecomposedJis;
        EXPECT_EQ(platform::formToRepair(Internal(dir, c.text)),
                  repaired ? std::optional<NameForm>(c.form) : std::nullopt);
    }
}

// Inside a raw folder a path goes on through the folder's raw name.
TEST(NameForms, PathsGoThroughRawFolders)
{
    TestDir dir;
    const std::string rawFolder(Sjis("旅行"));
    dir.file(rawFolder + "/" + std::string(Sjis("海")) + "/a.jpg", "a");
    const CString inside = Sjis("旅行\\海\\a.jpg");
    EXPECT_EQ(platform::nativePath(Internal(dir, inside)), dir.path(rawFolder + "/" + std::string(Sjis("海")) + "/a.jpg"));
    EXPECT_EQ(platform::statPath(Internal(dir, inside))->size, 1u);
    EXPECT_EQ(List(dir, Sjis("旅行")).names.at(Sjis("海")), NameForm::Raw);
    EXPECT_FALSE(platform::formToRepair(Internal(dir, inside)));
    EXPECT_EQ(List(dir).names.at(Sjis("旅行")), NameForm::Raw);
}

// Names that read as the same text: the first by form (Windows, JIS, raw, decomposed)
// is listed, of raw names the text's own bytes before spellings with duplicate codes
// (ascending), and is what the path reaches; the others are left out and handed back.
// Names that cannot be held at all are left out too, with their extension where it
// can be read, and so is a raw name with too many duplicate codes to look for.
TEST(NameForms, TwinsAndNamesWithoutATextAreLeftOut)
{
    TestDir dir;
    dir.file("～a.jpg", "windows");
    dir.file(Jis("～a.jpg"), "jis");
    dir.file(std::string(Sjis("テ.jpg")), "raw");
    dir.file("テ.jpg", "utf-8");
    dir.file(Jis("−b.jpg"), "jis only");
    dir.file(std::string(Sjis("−b.jpg")), "raw twin of a JIS name");
    dir.folder(std::string(Sjis("写真")));
    dir.folder("写真");
    dir.file(Nfd("が.jpg"), "decomposed twin");
    dir.file("が.jpg", "composed");
    dir.folder(Nfd("ドキュメント"));
    dir.file("\xE3\x81\x8C" + Nfd("が.jpg"), "partly decomposed"); // が + か U+3099
    dir.file(Nfd("caf\xC3\xA9.gif"));                                  // é: no CP932 character
    dir.file("\x81\xE0y.jpg", "raw");                                   // ≒ as written
    dir.file("\x87\x90y.jpg", "raw twin by a duplicate code");
    dir.file("\xEE\xF9z.jpg", "NEC-selected ¬");                        // two duplicates of 0x81CA
    dir.file("\xFA\x54z.jpg", "IBM ¬");
    dir.file("\x87\x90\x87\x90\x87\x90\x87\x90.jpg");                          // too many spellings to look for
    dir.file("caf\xC3\xA9.png");
    dir.file("\xFF\xFE");
    dir.file("tab\there.txt");
    dir.file("back\\slash.jpg");

    const Listed listed = List(dir);
    EXPECT_EQ(listed.names, (std::map<CString, NameForm>{{Sjis("～a.jpg"), NameForm::Windows},
                                                          {Sjis("テ.jpg"), NameForm::Windows},
                                                          {Sjis("−b.jpg"), NameForm::Jis},
                                                          {Sjis("写真"), NameForm::Windows},
                                                          {Sjis("が.jpg"), NameForm::Windows},
                                                          {Sjis("ドキュメント"), NameForm::Decomposed},
                                                          {Sjis("≒y.jpg"), NameForm::Raw},
                                                          {Sjis("¬z.jpg"), NameForm::Raw}}));
    std::vector<std::pair<bool, std::optional<CString>>> leftOut;
    for (const auto& entry : listed.leftOut)
        leftOut.emplace_back(entry.isDirectory, entry.extension);
    std::sort(leftOut.begin(), leftOut.end());
    EXPECT_EQ(leftOut, (std::vector<std::pair<bool, std::optional<CString>>>{
                           {false, std::nullopt}, {false, "gif"}, {false, "jpg"}, {false, "jpg"}, {false, "jpg"},
                           {false, "jpg"}, {false, "jpg"}, {false, "jpg"}, {false, "jpg"}, {false, "jpg"},
                           {false, "jpg"}, {false, "png"}, {false, "txt"}, {true, Sjis("写真")}}));

    for (const auto& [text, content] : std::map<std::string, std::string>{
             {"～a.jpg", "windows"}, {"テ.jpg", "utf-8"}, {"−b.jpg", "jis only"}, {"が.jpg", "composed"},
             {"≒y.jpg", "raw"}, {"¬z.jpg", "NEC-selected ¬"}}) {
        const auto native = platform::nativePath(Internal(dir, Sjis(text)));
        std::ifstream in(*native, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content) << text;
    }
}

struct MoveCase {
    const char* label;
    std::string source;      // native, in the target folder
    std::string destination; // UTF-8 of the new CP932 text
    std::string written;     // native name the file must end under
};

void PrintTo(const MoveCase& c, std::ostream* out)
{
    *out << c.label;
}

class NameFormMove : public testing::TestWithParam<MoveCase> {};

// The new name keeps the source's form: a name typed with U+301C keeps it, a raw name
// is written in UTF-8, a Windows name stays one.
TEST_P(NameFormMove, WritesTheNewNameInTheSourcesForm)
{
    const MoveCase& c = GetParam();
    TestDir dir;
    dir.file(c.source, "photo");
    dir.file("other.jpg", "other");
    EXPECT_EQ(movetest::moveFileNoReplace(Internal(dir, *platform::internalPath(c.source)),
                                          Internal(dir, Sjis(c.destination))),
              platform::MoveResult::Moved);
    EXPECT_FALSE(dir.exists(c.source));
    EXPECT_EQ(dir.read(c.written), "photo");
    EXPECT_EQ(dir.read("other.jpg"), "other");
}

INSTANTIATE_TEST_SUITE_P(NameForms, NameFormMove, testing::Values(
    MoveCase{"jis_keeps_wave_dash", Jis("〜夕焼け.jpg"), "001_〜夕焼け.jpg", Jis("001_〜夕焼け.jpg")},
    MoveCase{"jis_keeps_minus", Jis("−5度.jpg"), "−5度_冬.jpg", Jis("−5度_冬.jpg")},
    MoveCase{"windows_stays_windows", "～全角チルダ.jpg", "～全角.jpg", "～全角.jpg"},
    MoveCase{"raw_becomes_utf8", std::string(Sjis("テスト.jpg")), "テスト.jpg", "テスト.jpg"},
    MoveCase{"raw_renamed_becomes_utf8", std::string(Sjis("テスト.jpg")), "001_テスト.jpg", "001_テスト.jpg"},
    MoveCase{"raw_duplicate_code_becomes_utf8", "\x87\x90x.jpg", "≒x.jpg", "≒x.jpg"},
    MoveCase{"decomposed_becomes_composed", Nfd("ガイド.jpg"), "ガイド.jpg", "ガイド.jpg"},
    MoveCase{"decomposed_renamed_becomes_composed", Nfd("ガイド.jpg"), "001_ガイド.jpg", "001_ガイド.jpg"},
    MoveCase{"decomposed_jis_keeps_wave_dash", Nfd(Jis("〜がけ.jpg")), "〜がけ.jpg", Jis("〜がけ.jpg")}),
    [](const auto& info) { return std::string(info.param.label); });

// A new name that the folder already holds in another form would be a second entry
// the list cannot tell from the first: refused as existing, both files untouched.
TEST(NameForms, ANameTakenInAnotherFormIsRefused)
{
    TestDir dir;
    dir.file(Jis("〜a.jpg"), "jis");
    dir.file(std::string(Sjis("テ.jpg")), "raw");
    dir.file(Nfd("ぱ.jpg"), "decomposed");
    dir.file("b.jpg", "b");
    for (const char* taken : {"〜a.jpg", "テ.jpg", "ぱ.jpg"})
        EXPECT_EQ(movetest::moveFileNoReplace(Internal(dir, "b.jpg"), Internal(dir, Sjis(taken))),
                  platform::MoveResult::DestinationExists) << taken;
    EXPECT_EQ(dir.read("b.jpg"), "b");
    EXPECT_EQ(dir.read(Jis("〜a.jpg")), "jis");
    EXPECT_EQ(dir.read(std::string(Sjis("テ.jpg"))), "raw");
    EXPECT_FALSE(dir.exists("～a.jpg"));
    EXPECT_FALSE(dir.exists("テ.jpg"));
    EXPECT_EQ(dir.read(Nfd("ぱ.jpg")), "decomposed");
    EXPECT_FALSE(dir.exists("ぱ.jpg"));
}

// A duplicate kanji whose decomposition is another kanji (U+F929 to 朗 U+6717) has no
// decomposed form: the file named 朗 is no twin of it, and a rename to it is made.
TEST(NameForms, ADuplicateKanjiIsNoDecomposedTwin)
{
    TestDir dir;
    const CString duplicate = codec::fromUtf8("\xEF\xA4\xA9.jpg").value(); // U+F929
    dir.file("朗.jpg", "kanji");
    dir.file("b.jpg", "b");
    EXPECT_EQ(List(dir).names.count(duplicate), 0u);
    EXPECT_EQ(movetest::moveFileNoReplace(Internal(dir, "b.jpg"), Internal(dir, duplicate)),
              platform::MoveResult::Moved);
    EXPECT_EQ(dir.read("\xEF\xA4\xA9.jpg"), "b");
    EXPECT_EQ(dir.read("朗.jpg"), "kanji");
}

// A destination folder whose name is raw is reached through that name.
TEST(NameForms, MovesIntoARawFolder)
{
    TestDir dir;
    const std::string rawFolder(Sjis("出力"));
    dir.folder(rawFolder);
    dir.file("a.jpg", "a");
    EXPECT_EQ(movetest::moveFileNoReplace(Internal(dir, "a.jpg"), Internal(dir, Sjis("出力\\写真.jpg"))),
              platform::MoveResult::Moved);
    EXPECT_EQ(dir.read(rawFolder + "/写真.jpg"), "a");
    EXPECT_FALSE(dir.exists("出力"));
}

struct Outcomes : platform::MovePass::Observer {
    std::vector<platform::MoveResult> results;
    void moveFinished(std::size_t, platform::MoveResult result) override { results.push_back(result); }
};

// One pass looks each folder up once. A name the folder holds raw is still refused
// after the folder has been read for raw names, and a folder the pass has renamed
// (a raw name repaired into UTF-8) is found under its new form by the moves after.
TEST(NameForms, OnePassKeepsTheChecksOfEveryMove)
{
    using platform::MoveResult;
    TestDir dir;
    const std::string rawFolder(Sjis("写真"));
    dir.file("a/写1.jpg", "1");
    dir.file("a/写2.jpg", "2");
    dir.file("a/" + std::string(Sjis("テ.jpg")), "raw");
    dir.file(rawFolder + "/x.jpg", "x");
    dir.file(rawFolder + "/y.jpg", "y");
    dir.file("m/1.jpg", "m1");
    dir.file("m/2.jpg", "m2");
    dir.file("m/" + Nfd("ば.jpg"), "decomposed");
    const std::vector<std::pair<CString, CString>> moves = {
        {"a\\" + Sjis("写1.jpg"), "a\\" + Sjis("写3.jpg")},
        {"a\\" + Sjis("写2.jpg"), "a\\" + Sjis("テ.jpg")},
        {"a\\" + Sjis("写3.jpg"), "a\\" + Sjis("テ.jpg")},
        {Sjis("写真") + "\\x.jpg", Sjis("写真") + "\\x2.jpg"},
        {Sjis("写真"), Sjis("写真")},
        {Sjis("写真") + "\\y.jpg", Sjis("写真") + "\\y2.jpg"},
        {"m\\1.jpg", "m\\3.jpg"},
        {"m\\2.jpg", "m\\" + Sjis("ば.jpg")},
        {"m\\3.jpg", "m\\" + Sjis("ば.jpg")},
    };
    Outcomes outcomes;
    {
        platform::MovePass pass(outcomes);
        for (std::size_t i = 0; i < moves.size(); ++i)
            pass.move(i, Internal(dir, moves[i].first), Internal(dir, moves[i].second));
    }
    EXPECT_EQ(outcomes.results, (std::vector<MoveResult>{MoveResult::Moved, MoveResult::DestinationExists,
                                                         MoveResult::DestinationExists, MoveResult::Moved,
                                                         MoveResult::Moved, MoveResult::Moved, MoveResult::Moved,
                                                         MoveResult::DestinationExists,
                                                         MoveResult::DestinationExists}));
    EXPECT_EQ(Files(dir.path("m")), (TreeFiles{{"2.jpg", "m2"}, {"3.jpg", "m1"}, {Nfd("ば.jpg"), "decomposed"}}));
    EXPECT_EQ(dir.read("a/写2.jpg"), "2");
    EXPECT_EQ(dir.read("a/写3.jpg"), "1");
    EXPECT_EQ(dir.read("a/" + std::string(Sjis("テ.jpg"))), "raw");
    EXPECT_FALSE(dir.exists("a/テ.jpg"));
    EXPECT_FALSE(dir.exists(rawFolder));
    EXPECT_EQ(dir.read("写真/x2.jpg"), "x");
    EXPECT_EQ(dir.read("写真/y2.jpg"), "y");
}

} // namespace
