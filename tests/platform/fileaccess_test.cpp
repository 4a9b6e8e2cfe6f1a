/*
 * Checks making a folder, foretelling whether one can be made, and opening a file by internal
 * path, which has backslashes and Shift-JIS bytes. Each test converts its TestDir path once,
 * appends names in that form, then looks at the disk by the UTF-8 name, so a wrong conversion
 * shows up. Unusable paths must give false or a null file.
 */
#include "platform/fileaccess.h"

#include "platform/filesystem.h"

#include "MoveTestSupport.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(FileAccess, MakesOneFolderLevelOnly)
{
    TestDir dir;
    const CString root = *platform::internalPath(dir.path());

    EXPECT_TRUE(platform::makeDirectory(root + "\\\x8F\x6F\x97\xCD")); // 出力
    EXPECT_TRUE(std::filesystem::is_directory(dir.path("\xE5\x87\xBA\xE5\x8A\x9B")));
    EXPECT_FALSE(platform::makeDirectory(root + "\\\x8F\x6F\x97\xCD"));
    EXPECT_FALSE(platform::makeDirectory(root + "\\missing\\child"));
    // 83 is a lead byte without its trail byte, so the name cannot be converted.
    EXPECT_FALSE(platform::makeDirectory(root + "\\\x83"));
    EXPECT_FALSE(dir.exists("missing"));
}

// What makeDirectory would do, told without making anything: a missing folder one
// level below a folder that this process may write to.
TEST(FileAccess, TellsWhetherAFolderCanBeMade)
{
    TestDir dir;
    dir.file("file");
    dir.folder("folder");
    const CString root = *platform::internalPath(dir.path());
    const struct {
        const char* relative;
        bool can;
    } cases[] = {
        {"\\\x8F\x6F\x97\xCD", true}, // 出力
        {"\\new\\", true},
        {"\\folder", false},
        {"\\file", false},
        {"\\missing\\child", false},
        {"\\file\\child", false},
        {"\\\x83", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::canMakeDirectory(root + c.relative), c.can) << c.relative;
    EXPECT_FALSE(dir.exists("\xE5\x87\xBA\xE5\x8A\x9B"));

    // Another user may make a folder only where the parent lets it write.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chown(dir.path("folder").c_str(), movetest::kNobody, movetest::kNogroup), 0);
    // Both answers come back in one number: 1 for the folder handed to the user nobody, 2 for the
    // root that 0755 closes to others. Only the first may be set.
    const int asNobody = movetest::runAsNobody([&] {
        return (platform::canMakeDirectory(root + "\\folder\\new") ? 1 : 0)
             | (platform::canMakeDirectory(root + "\\new") ? 2 : 0);
    });
    EXPECT_EQ(asNobody, 1);
}

TEST(FileAccess, OpensByInternalPathAndStoresBinaryBytesUnchanged)
{
    TestDir dir;
    const CString root = *platform::internalPath(dir.path());
    dir.file("\xE8\xA1\xA8.csv", "old content that must go");

    // The trail byte of 表 is 5C, the same as a backslash, and must not split the name. Mode w+
    // empties the existing file.
    std::FILE* file = platform::openFile(root + "\\\x95\x5C.csv", "w+b"); // 表.csv
    ASSERT_TRUE(file);
    std::fputs("1,\x83\x5C\r\n", file);
    std::fclose(file);
    EXPECT_EQ(dir.read("\xE8\xA1\xA8.csv"), "1,\x83\x5C\r\n");

    EXPECT_EQ(platform::openFile(root + "\\missing\\name.csv", "w+b"), nullptr);
    EXPECT_EQ(platform::openFile(root + "\\\x83", "w+b"), nullptr);
}

} // namespace
