#include "WalkResult.h"

#include "TestDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>

namespace {

using Lines = std::vector<std::string>;

struct RootCase {
    const char* label;
    const char* utf8Folder;  // where the tree lives inside the temporary folder
    const char* cp932Folder; // the same name as the root path spells it
    const char* trailing;    // what the caller typed after the folder's name
};

void PrintTo(const RootCase& c, std::ostream* out)
{
    *out << c.label;
}

// The tree a/b/c/deep.jpg, a/x.jpg, top.jpg below a root spelt in several ways.
class TargetPath : public testing::TestWithParam<RootCase> {};

TEST_P(TargetPath, NamesTheHoldingFolderWithOneBackslashAfterEachName)
{
    const RootCase& spelling = GetParam();
    TestDir dir;
    const std::string base = *spelling.utf8Folder ? dir.path(spelling.utf8Folder) : dir.path();
    dir.file(base.substr(dir.path().size()) + "/a/b/c/deep.jpg");
    dir.file(base.substr(dir.path().size()) + "/a/x.jpg");
    dir.file(base.substr(dir.path().size()) + "/top.jpg");
    const std::string root = dir.path() + spelling.cp932Folder + spelling.trailing;
    // Only a whole backslash at the end makes a second one unnecessary; the trail
    // byte of ソ does not, and neither does the native "/".
    const std::string prefix = root + (std::string(spelling.trailing) == "\\" ? "" : "\\");

    CSerchFiles walker(root.c_str(), "jpg", 32);
    ASSERT_EQ(collect(walker).lines, (Lines{"*a", "\t*b", "\t\t*c", "\t\t\tdeep.jpg", "\tx.jpg", "top.jpg"}));
    // A folder line gets the folder that holds it; x.jpg must pass over b's subtree.
    const Lines relative = {"", "a\\", "a\\b\\", "a\\b\\c\\", "a\\", ""};
    for (int i = 0; i < static_cast<int>(relative.size()); ++i)
        EXPECT_EQ(walker.gFc_GetTargetPath(i), prefix + relative[i]) << "entry " << i;
    EXPECT_EQ(walker.gFc_GetFileInfo(3).m_strFilePath, prefix + "a\\b\\c\\deep.jpg");
}

INSTANTIATE_TEST_SUITE_P(Queries, TargetPath, testing::Values(
    RootCase{"Plain", "", "", ""},
    RootCase{"TrailingBackslash", "", "", "\\"},
    RootCase{"TrailingSlash", "", "", "/"},
    RootCase{"EndingInSo", "\xE3\x82\xBD", "/\x83\x5C", ""}, // ソ, whose second byte is 0x5C
    RootCase{"EndingInSoAndBackslash", "\xE3\x82\xBD", "/\x83\x5C", "\\"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Queries, TheFileSystemRootAsRootPath)
{
    CSerchFiles walker("/", 0);
    const Lines& lines = *walker.gFc_GetListFiles();
    const auto etc = std::find(lines.begin(), lines.end(), "*etc");
    ASSERT_NE(etc, lines.end());
    const int index = static_cast<int>(etc - lines.begin());
    EXPECT_EQ(walker.gFc_GetTargetPath(index), "/\\");
    EXPECT_EQ(walker.gFc_GetFileInfo(index).m_strFilePath, "/\\etc");
}

TEST(FileInfo, GivesPathTitleAndSizeOfEachEntry)
{
    TestDir dir;
    dir.file(" lead.jpg", "x");
    dir.file(".hidden", "ab");
    dir.folder("album.2004");
    dir.file("noext", "");
    dir.file("photo.2004.jpg", "12345");

    struct Expected {
        const char* name;
        const char* title;
        std::uint32_t size;
    };
    // A folder reports no length of its own; the title loses only the last extension.
    const Expected expected[] = {
        {" lead.jpg", " lead", 1}, {".hidden", "", 2}, {"album.2004", "album", 0},
        {"noext", "noext", 0},     {"photo.2004.jpg", "photo.2004", 5},
    };
    CSerchFiles walker(dir.path().c_str(), 0);
    ASSERT_EQ(walker.gFc_GetListFiles()->size(), std::size(expected));
    for (int i = 0; i < static_cast<int>(std::size(expected)); ++i) {
        const CFileInfo info = walker.gFc_GetFileInfo(i);
        EXPECT_EQ(info.m_strFilePath, dir.path() + "\\" + expected[i].name);
        EXPECT_EQ(info.m_strFileTitle, expected[i].title);
        EXPECT_EQ(info.m_dwFileSize, expected[i].size) << expected[i].name;
    }
}

TEST(FileInfo, FindsEntriesWhoseNamesHoldBackslashTrailBytes)
{
    TestDir dir;
    dir.file("\xE3\x82\xBD/\xE8\xA1\xA8.jpg", "abc"); // ソ/表.jpg: both end in 0x5C

    CSerchFiles walker(dir.path().c_str(), "jpg", 32);
    ASSERT_EQ(collect(walker).lines, (Lines{"*\x83\x5C", "\t\x95\x5C.jpg"}));
    EXPECT_EQ(walker.gFc_GetTargetPath(1), dir.path() + "\\\x83\x5C\\");
    const CFileInfo info = walker.gFc_GetFileInfo(1);
    EXPECT_EQ(info.m_strFilePath, dir.path() + "\\\x83\x5C\\\x95\x5C.jpg");
    EXPECT_EQ(info.m_strFileTitle, "\x95\x5C");
    EXPECT_EQ(info.m_dwFileSize, 3u);
}

TEST(FileInfo, AnEntryGoneSinceTheWalkHasNoPathOrTitle)
{
    TestDir dir;
    dir.file("gone.jpg", "data");
    CSerchFiles walker(dir.path().c_str(), 0);
    std::filesystem::remove(dir.path("gone.jpg"));

    const CFileInfo info = walker.gFc_GetFileInfo(0);
    EXPECT_EQ(info.m_strFilePath, "");
    EXPECT_EQ(info.m_strFileTitle, "");
    EXPECT_EQ(info.m_dwFileSize, 0u);
}

TEST(FileInfo, SizesBeyond32BitsReportTheLargestValue)
{
    TestDir dir;
    dir.file("huge.bin");
    dir.resize("huge.bin", (std::uintmax_t{1} << 32) + 5);
    CSerchFiles walker(dir.path().c_str(), 0);
    EXPECT_EQ(walker.gFc_GetFileInfo(0).m_dwFileSize, 0xFFFFFFFFu);
}

struct TimeCase {
    const char* label;
    std::chrono::sys_seconds utc;
    SYSTEMTIME stored;
};

void PrintTo(const TimeCase& c, std::ostream* out)
{
    *out << c.label;
}

std::array<int, 8> fields(const SYSTEMTIME& t)
{
    return {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

class LastWriteTime : public testing::TestWithParam<TimeCase> {};

TEST_P(LastWriteTime, IsTheUtcTimeNineHoursAhead)
{
    TestDir dir;
    dir.file("stamped.jpg");
    // Seconds and the milliseconds taken from the nanoseconds pass through untouched.
    dir.setLastWrite("stamped.jpg", GetParam().utc.time_since_epoch().count() + 7, 250'999'999);
    CSerchFiles walker(dir.path().c_str(), 0);
    EXPECT_EQ(fields(walker.gFc_GetFileInfo(0).m_stLastWrite), fields(GetParam().stored));
}

using namespace std::chrono;
using namespace std::chrono_literals;

// The day of the week (0 is Sunday) moves along with the day.
INSTANTIATE_TEST_SUITE_P(FileInfo, LastWriteTime, testing::Values(
    TimeCase{"2004Mar23", sys_days{2004y / March / 23} + 14h + 59min, {2004, 3, 2, 23, 23, 59, 7, 250}},
    TimeCase{"2003Feb28", sys_days{2003y / February / 28} + 20h, {2003, 3, 6, 1, 5, 0, 7, 250}},
    TimeCase{"2004Feb28", sys_days{2004y / February / 28} + 20h, {2004, 2, 0, 29, 5, 0, 7, 250}},
    TimeCase{"2004Apr30", sys_days{2004y / April / 30} + 15h, {2004, 5, 6, 1, 0, 0, 7, 250}},
    TimeCase{"2004Dec31", sys_days{2004y / December / 31} + 23h + 30min, {2005, 1, 6, 1, 8, 30, 7, 250}},
    // Divisible by 100 but not by 400: no 29 February in 2100, one in 2000.
    TimeCase{"2100Feb28", sys_days{2100y / February / 28} + 20h, {2100, 3, 1, 1, 5, 0, 7, 250}},
    TimeCase{"2000Feb28", sys_days{2000y / February / 28} + 20h, {2000, 2, 2, 29, 5, 0, 7, 250}}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
