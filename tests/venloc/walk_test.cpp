#include "WalkResult.h"

#include "AsNobody.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <sys/stat.h>

namespace {

using Lines = std::vector<std::string>;

TEST(Walk, ListsEveryFolderAndTheMatchingFilesDepthFirst)
{
    TestDir dir;
    dir.file("a.jpg");
    dir.file("b.txt");
    dir.file("Sub/c.jpg");
    dir.folder("Sub/Deep");
    dir.file("Other/only.txt");

    const WalkResult result = walk(dir.path(), "jpg", 32);
    // Folders without a matching file keep their lines; the one below Sub is indented.
    EXPECT_EQ(result.lines, (Lines{"*Other", "*Sub", "\t*Deep", "\tc.jpg", "a.jpg"}));
    EXPECT_EQ(result.folders, 3u);
    EXPECT_EQ(result.files, 2u);
}

TEST(Walk, OrdersEachFolderByTheBytesOfItsCp932Names)
{
    TestDir dir;
    dir.file("\xEF\xBD\xB1.jpg"); // half-width ｱ: CP932 B1, but UTF-8 EF BD B1
    dir.file("\xE6\xBC\xBE.jpg"); // 漾: CP932 E0 40, but UTF-8 E6 BC BE
    dir.file("a.jpg");
    dir.file("B.jpg");
    dir.folder("m");

    // Folders and files mixed, upper case before lower case, and ｱ before 漾, which
    // is the other way round in UTF-8.
    EXPECT_EQ(walk(dir.path(), "", 32).lines, (Lines{"B.jpg", "a.jpg", "*m", "\xB1.jpg", "\xE0\x40.jpg"}));
}

// A chain of 34 nested folders d0/d1/.../d33, each holding f.jpg, with f.jpg in the
// root too: deep enough that a missing cap at 32 would show.
class DepthLimit : public testing::TestWithParam<std::pair<unsigned, unsigned>> {
protected:
    void SetUp() override
    {
        std::string folder;
        dir.file("f.jpg");
        for (int level = 0; level < 34; ++level) {
            folder += "d" + std::to_string(level) + "/";
            dir.file(folder + "f.jpg");
        }
    }

    // What a folder at the given level lists when the deepest level allowed is
    // deepest: its subfolder's line, that subfolder's contents while there is room
    // below, then its own file.
    static void expectedBelow(unsigned level, unsigned deepest, Lines& lines)
    {
        const std::string tabs(level, '\t');
        lines.push_back(tabs + "*d" + std::to_string(level));
        if (level < deepest)
            expectedBelow(level + 1, deepest, lines);
        lines.push_back(tabs + "f.jpg");
    }

    TestDir dir;
};

TEST_P(DepthLimit, ListsLevelsUpToTheLimitAndEntersNoFolderAtIt)
{
    const auto [limit, deepest] = GetParam();
    Lines expected;
    expectedBelow(0, deepest, expected);

    const WalkResult result = walk(dir.path(), "jpg", limit);
    EXPECT_EQ(result.lines, expected);
    EXPECT_EQ(result.folders, deepest + 1);
}

INSTANTIATE_TEST_SUITE_P(Walk, DepthLimit,
                         testing::Values(std::pair{0u, 0u}, std::pair{1u, 1u}, std::pair{32u, 32u},
                                         std::pair{33u, 32u}, std::pair{UINT_MAX, 32u}),
                         [](const auto& info) { return "Limit" + std::to_string(info.param.first); });

// Names a file may carry, each chosen to tell one rule of the extension match apart.
const Lines kNames = {".hidden.jpg", "a.jpg",    "b.gif", "c.png",    "d.JPG",  "e.jpeg",
                      "f.jpg.bak",   "g.tar.gz", "jpg",   "odd. gif"};

struct ExtensionCase {
    const char* label;
    const char* extensions;
    Lines listed;
};

void PrintTo(const ExtensionCase& c, std::ostream* out)
{
    *out << '"' << c.extensions << '"';
}

class ExtensionMatch : public testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionMatch, ListsExactlyTheFilesWhoseLastExtensionIsAWord)
{
    TestDir dir;
    for (const auto& name : kNames)
        dir.file(name);
    EXPECT_EQ(walk(dir.path(), GetParam().extensions, 32).lines, GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P(Walk, ExtensionMatch, testing::Values(
    ExtensionCase{"ThreeWords", "jpg gif png", {".hidden.jpg", "a.jpg", "b.gif", "c.png", "jpg"}},
    ExtensionCase{"Jpeg", "jpeg gif png", {"b.gif", "c.png", "e.jpeg"}},
    ExtensionCase{"UpperCase", "JPG", {"d.JPG"}},
    // A list that ends with a space ends with an empty word, which admits everything.
    ExtensionCase{"TrailingSpace", "jpg ", kNames},
    ExtensionCase{"Empty", "", kNames},
    // A leading or doubled space compares the whole rest of the list once (" gif"
    // matches only the extension " gif") and produces no empty word.
    ExtensionCase{"LeadingSpace", " jpg", {".hidden.jpg", "a.jpg", "jpg"}},
    ExtensionCase{"DoubleSpace", "jpg  gif", {".hidden.jpg", "a.jpg", "b.gif", "jpg", "odd. gif"}},
    // Only the last dot counts, and "*" is no wildcard.
    ExtensionCase{"LastDotOnly", "gz", {"g.tar.gz"}},
    ExtensionCase{"WordWithDot", "tar.gz", {}},
    ExtensionCase{"Star", "*", {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Walk, TwoArgumentFormListsEveryFile)
{
    TestDir dir;
    for (const auto& name : kNames)
        dir.file(name);
    CSerchFiles walker(dir.path().c_str(), 32);
    EXPECT_EQ(collect(walker).lines, kNames);
}

// Every name left out is counted, as long as it would have been listed: a folder,
// or a file the extension list admits. What lies in a folder left out is not seen.
TEST(Walk, NamesTheListCannotHoldAreLeftOutAndCounted)
{
    TestDir dir;
    dir.file("keep.jpg");
    dir.file("*star.jpg");           // would read as a folder line
    dir.file("*folder/inside.jpg");  // the folder goes, and all that is in it
    dir.file("mid*star.jpg");        // "*" would read as the specified delimiter string
    dir.file("a*b/in.jpg");          // a folder's name is never parsed, so it stays
    dir.file("caf\xC3\xA9.jpg");     // no CP932 form
    dir.file("\xFF.jpg");            // neither UTF-8 nor CP932
    dir.file("tab\t.jpg");
    dir.file("back\\slash.jpg");
    dir.file("caf\xC3\xA9.txt");     // not counted: not asked for
    dir.file("*star.txt");
    dir.file("x\xEF\xBD\x9E.jpg");   // x～.jpg, listed; its JIS twin x〜.jpg is not
    dir.file("x\xE3\x80\x9C.jpg");

    const WalkResult result = walk(dir.path(), "jpg", 32);
    EXPECT_EQ(result.lines, (Lines{"*a*b", "\tin.jpg", "keep.jpg", "x\x81\x60.jpg"}));
    EXPECT_EQ(result.folders, 1u);
    EXPECT_EQ(result.leftOut, 8u);
    EXPECT_EQ(walk(dir.path(), "", 32).leftOut, 10u);
}

// The walk that hands out forms tells each line how its name is written on disk,
// line for line in the list's order, folders and the files below them alike; the
// list itself is the one the plain walk gives.
TEST(Walk, HandsOutTheFormOfEachNameLineForLine)
{
    TestDir dir;
    dir.file("a.jpg");
    dir.file("\x83\x65.jpg");                   // テ.jpg in raw Shift-JIS
    dir.file("\xE3\x80\x9C.jpg");               // 〜.jpg with the JIS wave dash
    dir.file("\xE3\x81\x8B\xE3\x82\x99.jpg");   // が.jpg as macOS writes it
    dir.file("\xE3\x81\x8B\xE3\x82\x99\xE3\x80\x9C.jpg"); // が〜.jpg, decomposed JIS
    dir.file("\x83\x65/b.jpg");                 // a UTF-8 name in a raw folder
    dir.file("\x83\x65/\x83\x65.jpg");         // and a raw one

    using platform::NameForm;
    std::vector<NameForm> forms;
    CSerchFiles walker(dir.path().c_str(), "jpg", 32, forms);
    const WalkResult result = collect(walker);
    EXPECT_EQ(result.lines, walk(dir.path().c_str(), "jpg", 32).lines);
    ASSERT_EQ(forms.size(), result.lines.size());
    std::map<std::string, NameForm> formOfLine;
    for (std::size_t i = 0; i < forms.size(); ++i)
        formOfLine[result.lines[i]] = forms[i];
    EXPECT_EQ(formOfLine, (std::map<std::string, NameForm>{
                              {"a.jpg", NameForm::Windows},
                              {"\x83\x65.jpg", NameForm::Raw},
                              {"\x81\x60.jpg", NameForm::Jis},
                              {"\x82\xAA.jpg", NameForm::Decomposed},
                              {"\x82\xAA\x81\x60.jpg", NameForm::DecomposedJis},
                              {"*\x83\x65", NameForm::Raw},
                              {"\tb.jpg", NameForm::Windows},
                              {"\t\x83\x65.jpg", NameForm::Raw},
                          }));
}

TEST(Walk, ListsLinksButNeverEntersALinkedFolder)
{
    TestDir dir;
    dir.file("real/x.jpg");
    dir.link(dir.path("real"), "alias");   // would list x.jpg twice
    dir.link(dir.path(), "real/up");       // would loop
    dir.link(dir.path("real/x.jpg"), "pic.jpg");

    const WalkResult result = walk(dir.path(), "jpg", 32);
    EXPECT_EQ(result.lines, (Lines{"*alias", "pic.jpg", "*real", "\t*up", "\tx.jpg"}));
    EXPECT_EQ(result.folders, 3u);
}

TEST(Walk, AFolderThatCannotBeReadGivesAnEmptyList)
{
    TestDir dir;
    // No folder named is no walk; a folder that is not there is one that cannot be read.
    for (const auto& [root, unreadable] : {std::pair<const char*, unsigned>{nullptr, 0}, {"", 0},
                                           {"/no/such/folder/anywhere", 1}}) {
        const WalkResult result = walk(root, "", 32);
        EXPECT_TRUE(result.lines.empty()) << (root ? root : "null");
        EXPECT_EQ(result.folders + result.files, 0u);
        EXPECT_EQ(result.unreadable, unreadable) << (root ? root : "null");
    }
    const std::string file = dir.file("plain.jpg");
    const WalkResult ofFile = walk(file, "", 32);
    EXPECT_TRUE(ofFile.lines.empty());
    EXPECT_EQ(ofFile.unreadable, 1u);
}

// A folder the user may not read keeps its line, and is counted; its files are not
// seen. Root reads every folder, so the walks run as nobody.
TEST(Walk, FoldersTheUserCannotReadAreCounted)
{
    TestDir dir;
    dir.file("a.jpg");
    dir.file("Locked/hidden.jpg");
    dir.file("Open/Locked/deep.jpg");
    dir.file("Open/seen.jpg");
    for (const char* folder : {"", "Open"})
        chmod(dir.path(folder).c_str(), 0755);
    for (const char* folder : {"Locked", "Open/Locked"})
        chmod(dir.path(folder).c_str(), 0);

    const AsNobody nobody;
    if (!nobody.active())
        GTEST_SKIP() << "not root: cannot walk as nobody";
    const WalkResult tree = walk(dir.path(), "jpg", 32);
    EXPECT_EQ(tree.lines, (Lines{"*Locked", "*Open", "\t*Locked", "\tseen.jpg", "a.jpg"}));
    EXPECT_EQ(tree.unreadable, 2u);
    // Without subfolders none is read, so none is missed.
    EXPECT_EQ(walk(dir.path(), "jpg", 0).unreadable, 0u);
    const WalkResult locked = walk(dir.path("Locked"), "jpg", 32);
    EXPECT_TRUE(locked.lines.empty());
    EXPECT_EQ(locked.unreadable, 1u);
}

} // namespace
