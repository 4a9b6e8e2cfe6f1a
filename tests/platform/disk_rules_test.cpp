#include "platform/diskrules.h"

#include "FuseDisk.h"
#include "MoveTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

namespace {

using platform::DiskKind;
using platform::DiskRules;
using platform::LengthUnit;

// What the driver really does, tried in a folder of the disk; the rules must say
// the same, since the marks and the moves will rely on them.
void ExpectRulesMatchTheDisk(const std::string& folder, const DiskRules& rules)
{
    const std::string file = folder + "/Probe.txt";
    std::ofstream(file) << "probe";
    struct stat st {};
    EXPECT_EQ(stat((folder + "/PROBE.TXT").c_str(), &st) == 0, rules.foldsCase) << "folds case";
    EXPECT_EQ(renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, (folder + "/moved.txt").c_str(), RENAME_NOREPLACE) == 0,
              rules.noReplaceRenames)
        << "no-replace renames";
    const std::string current = rules.noReplaceRenames ? folder + "/moved.txt" : file;
    EXPECT_EQ(link(current.c_str(), (folder + "/linked.txt").c_str()) == 0, rules.hardLinks) << "hard links";
    const int unnamed = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    EXPECT_EQ(unnamed >= 0, rules.unnamedFiles) << "unnamed files";
    if (unnamed >= 0)
        close(unnamed);
}

class DiskRulesOfForeignDisk : public ::testing::TestWithParam<DiskFormat> {};

// Each disk is told by its kind, also where the mount table names exFAT and NTFS
// alike ("fuseblk"), and its rules match what its driver does.
TEST_P(DiskRulesOfForeignDisk, KnowsTheKindAndItsRules)
{
    FuseDisk disk(GetParam());
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNot();
    const DiskKind expected = GetParam() == DiskFormat::ExFat ? DiskKind::ExFat
        : GetParam() == DiskFormat::Fat32                     ? DiskKind::Fat
                                                              : DiskKind::Ntfs;
    const auto rules = platform::diskRulesOf(*platform::internalPath(disk.path()));
    ASSERT_TRUE(rules);
    EXPECT_EQ(rules->kind, expected) << rules->type;
    EXPECT_TRUE(rules->windowsNames);
    EXPECT_EQ(rules->unit, LengthUnit::Utf16Units);
    EXPECT_EQ(rules->nameLimit, 255u);
    EXPECT_EQ(rules->ownersAndModes || rules->extendedAttributes, expected == DiskKind::Ntfs);
    ExpectRulesMatchTheDisk(disk.path(), *rules);
}

INSTANTIATE_TEST_SUITE_P(Disks, DiskRulesOfForeignDisk,
                         ::testing::Values(DiskFormat::ExFat, DiskFormat::Fat32, DiskFormat::Ntfs),
                         [](const auto& info) { return std::string(DiskFormatName(info.param)); });

// The disks of this platform keep names as bytes, case apart, with every call.
TEST(DiskRules, KnowsTheDisksOfThisPlatform)
{
    movetest::TwoFileSystems both;
    if (!both.available())
        GTEST_SKIP() << "/dev/shm and the temporary folder are one file system";
    for (const TestDir* dir : {&*both.memory, &*both.disk}) {
        const auto rules = platform::diskRulesOf(*platform::internalPath(dir->path()));
        ASSERT_TRUE(rules) << dir->path();
        SCOPED_TRACE(rules->type);
        EXPECT_EQ(rules->kind, DiskKind::Unix);
        EXPECT_FALSE(rules->windowsNames);
        EXPECT_EQ(rules->unit, LengthUnit::Bytes);
        EXPECT_EQ(rules->nameLimit, 255u);
        ExpectRulesMatchTheDisk(dir->path(), *rules);
    }
    EXPECT_EQ(platform::diskRulesOf("/no/such/folder"), std::nullopt);
}

} // namespace
