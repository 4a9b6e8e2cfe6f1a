// The marks of the converted list on a real folder tree: what the batch rename would
// do with each row, and why a row would fail.

#include "MarkRows.h"

#include "TestDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ListRow Row(const char* folder, const char* name, const char* converted)
{
    return {folder, name, folder, converted};
}

std::vector<RowMark> Marks(const std::vector<ListRow>& rows, const RenamePlaces& places, FolderSnapshot& snapshot,
                           std::vector<RowMark> converted = {})
{
    MarkRows(rows, places, snapshot, converted);
    return converted;
}

TEST(RowMarks, EachRowAsThePassWouldMeetIt)
{
    TestDir dir;
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "keep",
                             "other.txt", "s/x"})
        dir.file(name);
    dir.folder("s/taken");
    // ～ is 0x8160 in CP932: U+FF5E by the Windows mapping, U+301C by the JIS one.
    dir.file("\xEF\xBD\x9E");
    dir.file("\xE3\x80\x9C");
    struct Case {
        ListRow row;
        RowMark mark;
    } cases[] = {
        {Row("", "keep", "keep"), RowMark::Unchanged},
        {Row("", "a", "A"), RowMark::Renames},
        {Row("", "b", "A"), RowMark::SameDestination},           // row 1 takes A first
        {Row("", "c", "other.txt"), RowMark::DestinationExists}, // a file no row moves
        {Row("", "d", "keep"), RowMark::DestinationExists},      // the file of an unchanged row
        {Row("", "e", "f"), RowMark::Renames},                   // f moves away: row 6
        {Row("", "f", "F"), RowMark::Renames},
        {Row("", "g", "h"), RowMark::DestinationExists},         // h's row collides, so h stays
        {Row("", "h", "A"), RowMark::SameDestination},
        {Row("", "i", "s\\i"), RowMark::SeparatorInName},
        {{"", "i", "\\nofolder", "i"}, RowMark::FolderMissing},
        {Row("\\s", "x", "taken"), RowMark::FolderInTheWay},
        {Row("\\s", "x", "b"), RowMark::Renames},                 // b is in the folder above, not in s
        {Row("\\s", "gone", "a2"), RowMark::Renames},             // the marks do not look at sources
        {Row("", "j", "k"), RowMark::WaitsForFailedRow},          // k's row fails, so k stays
        {Row("", "k", "i"), RowMark::DestinationExists},         // i stays: its rows fail
        {Row("", "l", "j"), RowMark::WaitsForFailedRow},          // and so j stays too
        {Row("", "m", "n"), RowMark::Renames},                    // a swap
        {Row("", "n", "m"), RowMark::Renames},
        {Row("", "\x81\x60", "o"), RowMark::WaitsForFailedRow},  // a swap into a name with a twin
        {Row("", "o", "\x81\x60"), RowMark::DestinationExists},  // the twin stays when ～ moves away
        {Row("", "p", ".."), RowMark::InvalidName},
        {Row("", "q", "q*"), RowMark::UnlistableCharacter},
    };
    std::vector<ListRow> rows;
    std::vector<RowMark> expected;
    for (const Case& c : cases) {
        rows.push_back(c.row);
        expected.push_back(c.mark);
    }
    FolderSnapshot snapshot;
    EXPECT_EQ(Marks(rows, {dir.path(), ""}, snapshot), expected);

    // Where every folder and name share one key, the names behind the keys decide.
    const ClashingKeys clashing;
    FolderSnapshot clashingSnapshot;
    EXPECT_EQ(Marks(rows, {dir.path(), ""}, clashingSnapshot), expected) << "with every key clashing";
}

// A list long enough to be marked in several parts at once: the rows that share a
// destination and the files that move away lie in different parts, and the earliest
// row in list order still takes each destination.
TEST(RowMarks, RowsFarApartMeetAsInListOrder)
{
    constexpr int kRun = 10'000;
    TestDir dir;
    std::vector<ListRow> rows;
    std::vector<RowMark> expected;
    const auto add = [&](std::string name, std::string converted, RowMark mark) {
        dir.file(name);
        rows.push_back({"", name, "", converted});
        expected.push_back(mark);
    };
    // Row k goes to the file of row 2 * kRun + k, which moves away only where that row
    // is the first to take its destination (k odd); else row kRun + k took it first.
    for (int k = 0; k < kRun; ++k)
        add("f" + std::to_string(k), "f" + std::to_string(2 * kRun + k),
            k % 2 ? RowMark::Renames : RowMark::DestinationExists);
    for (int k = 0; k < kRun; ++k)
        add("f" + std::to_string(kRun + k), (k % 2 ? "h" : "g") + std::to_string(k), RowMark::Renames);
    for (int k = 0; k < kRun; ++k)
        add("f" + std::to_string(2 * kRun + k), "g" + std::to_string(k),
            k % 2 ? RowMark::Renames : RowMark::SameDestination);
    FolderSnapshot snapshot;

    EXPECT_EQ(Marks(rows, {dir.path(), ""}, snapshot), expected);
}

// A chain longer than the parts the list is marked in, each row into the name of the
// row below it: when its far end is blocked, no row of it can rename.
TEST(RowMarks, AChainWaitsForItsFarEnd)
{
    constexpr int kRows = 20'000;
    TestDir dir;
    dir.file("blocked");
    for (const bool blocked : {false, true}) {
        std::vector<ListRow> rows;
        for (int k = 0; k < kRows; ++k) {
            const std::string name = "f" + std::to_string(k);
            dir.file(name);
            const std::string next = k + 1 < kRows ? "f" + std::to_string(k + 1) : blocked ? "blocked" : "free";
            rows.push_back({"", name, "", next});
        }
        std::vector<RowMark> expected(kRows, blocked ? RowMark::WaitsForFailedRow : RowMark::Renames);
        expected.back() = blocked ? RowMark::DestinationExists : RowMark::Renames;
        FolderSnapshot snapshot;

        EXPECT_EQ(Marks(rows, {dir.path(), ""}, snapshot), expected) << (blocked ? "blocked" : "free");
    }
}

TEST(RowMarks, RowsTheConversionLeftAloneStayMarked)
{
    TestDir dir;
    dir.file("a");
    FolderSnapshot snapshot;
    const std::vector<ListRow> rows = {Row("", "a", "a"), Row("", "b", "a")};

    EXPECT_EQ(Marks(rows, {dir.path(), ""}, snapshot, {RowMark::NotConverted, RowMark::Unchanged}),
              (std::vector<RowMark>{RowMark::NotConverted, RowMark::DestinationExists}));
}

// The output folder is read when its text changes; the folders below the target folder
// only after Clear, which the dialog calls on every refill.
TEST(RowMarks, SnapshotIsReadOncePerFolderUntilCleared)
{
    TestDir dir;
    TestDir out;
    dir.file("a");
    dir.file("b");
    out.file("A");
    const std::vector<ListRow> rows = {Row("", "a", "A"), Row("", "b", "B")};
    FolderSnapshot snapshot;

    EXPECT_EQ(Marks(rows, {dir.path(), ""}, snapshot), (std::vector<RowMark>{RowMark::Renames, RowMark::Renames}));
    EXPECT_EQ(Marks(rows, {dir.path(), out.path()}, snapshot),
              (std::vector<RowMark>{RowMark::DestinationExists, RowMark::Renames}));
    EXPECT_EQ(Marks(rows, {dir.path(), out.path("missing")}, snapshot),
              (std::vector<RowMark>{RowMark::IntoNewFolder, RowMark::IntoNewFolder}));
    out.file("missing/B");
    EXPECT_EQ(Marks(rows, {dir.path(), out.path("missing")}, snapshot),
              (std::vector<RowMark>{RowMark::IntoNewFolder, RowMark::IntoNewFolder}));
    EXPECT_EQ(Marks(rows, {dir.path(), out.path()}, snapshot),
              (std::vector<RowMark>{RowMark::DestinationExists, RowMark::Renames}));

    dir.file("B");
    EXPECT_EQ(Marks(rows, {dir.path(), ""}, snapshot), (std::vector<RowMark>{RowMark::Renames, RowMark::Renames}))
        << "read before B was made";
    snapshot.Clear();
    EXPECT_EQ(Marks(rows, {dir.path(), ""}, snapshot),
              (std::vector<RowMark>{RowMark::Renames, RowMark::DestinationExists}));
}

// 変換 offers to make a missing output folder, one level below a folder that is
// there; the rows going into it are marked so, and only those that collide fail.
TEST(RowMarks, OutputFolderThatConvertCanMake)
{
    TestDir dir;
    TestDir out;
    out.file("file");
    const std::vector<ListRow> rows = {Row("", "a", "A"), Row("", "b", "A"), Row("", "c", "C")};
    struct Case {
        const char* folder;
        std::vector<RowMark> marks;
    } cases[] = {
        {"new", {RowMark::IntoNewFolder, RowMark::SameDestination, RowMark::IntoNewFolder}},
        {"new/", {RowMark::IntoNewFolder, RowMark::SameDestination, RowMark::IntoNewFolder}},
        {"no/new", {RowMark::FolderMissing, RowMark::FolderMissing, RowMark::FolderMissing}},
        {"file", {RowMark::FolderMissing, RowMark::FolderMissing, RowMark::FolderMissing}},
    };
    for (const Case& c : cases) {
        FolderSnapshot snapshot;
        EXPECT_EQ(Marks(rows, {dir.path(), out.path(c.folder)}, snapshot), c.marks) << c.folder;
    }
}

} // namespace
