#include "platform/fileaccess.h"

#include "platform/filesystem.h"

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
    EXPECT_FALSE(platform::makeDirectory(root + "\\\x83"));
    EXPECT_FALSE(dir.exists("missing"));
}

TEST(FileAccess, OpensByInternalPathAndStoresBinaryBytesUnchanged)
{
    TestDir dir;
    const CString root = *platform::internalPath(dir.path());
    dir.file("\xE8\xA1\xA8.csv", "old content that must go");

    std::FILE* file = platform::openFile(root + "\\\x95\x5C.csv", "w+b"); // 表.csv
    ASSERT_TRUE(file);
    std::fputs("1,\x83\x5C\r\n", file);
    std::fclose(file);
    EXPECT_EQ(dir.read("\xE8\xA1\xA8.csv"), "1,\x83\x5C\r\n");

    EXPECT_EQ(platform::openFile(root + "\\missing\\name.csv", "w+b"), nullptr);
    EXPECT_EQ(platform::openFile(root + "\\\x83", "w+b"), nullptr);
}

} // namespace
