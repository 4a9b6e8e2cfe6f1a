/*
 * Checks the platform layer's path conversion, directory listing and file queries against real
 * files. Paths and listed names cross this interface as CP932 bytes with backslash separators,
 * while the disk holds UTF-8 names with slashes. The listing and status tests build a fresh
 * TestDir, call the platform functions on it and compare the results with what was put there.
 */
#include "platform/filesystem.h"

#include "TestDir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(FileSystem, MapsWholeBackslashCharactersOnly)
{
    EXPECT_EQ(platform::nativePath("\\tmp\\a"), "/tmp/a");
    // ソ's trail byte is 0x5C and must survive as part of the character.
    EXPECT_EQ(platform::nativePath("x\\\x83\x5C"), "x/\xE3\x82\xBD");
    // 0x83 opens a two-byte character, so alone it is incomplete and the conversion gives no
    // value.
    EXPECT_FALSE(platform::nativePath("\x83"));
}

TEST(FileSystem, ListsOnlyNamesTheSystemCanHold)
{
    TestDir dir;
    dir.file("plain.jpg");
    dir.file("\xE5\x86\x99\xE7\x9C\x9F.jpg"); // 写真.jpg
    dir.file("caf\xC3\xA9.jpg");              // é has no CP932 form
    dir.file("wave\xE3\x80\x9C.jpg");          // U+301C: 0x8160 by the JIS mapping
    // On disk this backslash is an ordinary character of the name, but in a CP932 path it would
    // read as a separator, so the entry is left out.
    dir.file("back\\slash.jpg");
    dir.file("tab\there.jpg");
    dir.folder("sub");
    dir.link(dir.path("sub"), "linked");
    dir.link(dir.path("plain.jpg"), "alias.jpg");

    std::vector<platform::DirEntry> entries;
    ASSERT_TRUE(platform::listDirectory(*platform::internalPath(dir.path()), entries));
    std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    // Strings compare as unsigned bytes, so the name starting with 0x8E sorts after "wave".
    EXPECT_EQ(names, (std::vector<std::string>{"alias.jpg", "linked", "plain.jpg", "sub", "wave\x81\x60.jpg", "\x8E\xCA\x90\x5E.jpg"}));
    auto entry = [&](const std::string& n) { return *std::find_if(entries.begin(), entries.end(), [&](auto& e) { return e.name == n; }); };
    // isDirectory describes the link's target, isSymlink the entry itself, so a link to a folder
    // sets both.
    EXPECT_TRUE(entry("linked").isDirectory && entry("linked").isSymlink);
    EXPECT_TRUE(entry("sub").isDirectory && !entry("sub").isSymlink);
    EXPECT_TRUE(!entry("alias.jpg").isDirectory && entry("alias.jpg").isSymlink);
}

TEST(FileSystem, ListsAFolderThatTakesManyReads)
{
    // Some 300 KiB of entries: the kernel hands them over in several reads, and none
    // may be lost or repeated at the seams between them.
    TestDir dir;
    std::vector<std::string> expected;
    for (int i = 0; i < 4000; ++i) {
        // Each name has 46 bytes; as a linux_dirent64 record that is 19 + 46 + 1, padded to 72, or
        // 288,000 bytes for all 4000.
        const std::string name = "photo_taken_on_a_long_summer_evening_" + std::to_string(10000 + i) + ".jpg";
        close(open(dir.path(name).c_str(), O_CREAT | O_WRONLY, 0644));
        expected.push_back(name);
    }
    std::vector<platform::DirEntry> entries;
    ASSERT_TRUE(platform::listDirectory(dir.path(), entries));
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    EXPECT_EQ(names, expected);
}

TEST(FileSystem, StatAndExistence)
{
    TestDir dir;
    dir.file("a.txt", "hello");
    const auto status = platform::statPath(dir.path("a.txt"));
    // Stops the test here on failure, since the next lines dereference status.
    ASSERT_TRUE(status);
    EXPECT_EQ(status->size, 5u);
    EXPECT_FALSE(status->isDirectory);
    EXPECT_FALSE(platform::statPath(dir.path("missing")));
    dir.link(dir.path("gone"), "dangling");
    // The link counts as existing although its target was never created: the link itself is
    // examined, not followed.
    EXPECT_TRUE(platform::pathExists(dir.path("dangling")));
    EXPECT_FALSE(platform::pathExists(dir.path("gone")));
    std::vector<platform::DirEntry> none;
    // A missing folder is reported as a failure, distinct from an empty listing.
    EXPECT_FALSE(platform::listDirectory(dir.path("missing"), none));
}

} // namespace
