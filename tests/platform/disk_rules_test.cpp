#include "platform/diskrules.h"

#include "Cp932Text.h"
#include "FuseDisk.h"
#include "MoveTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

namespace {

using platform::CaseFolding;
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
    EXPECT_EQ(stat((folder + "/PROBE.TXT").c_str(), &st) == 0, rules.folding != CaseFolding::None) << "folds case";
    // Beyond ASCII only the disks folding by Unicode's table take ａ (U+FF41) for Ａ;
    // a driver that writes no such name at all has nothing to compare.
    if (std::ofstream(folder + "/\xEF\xBD\x81.txt") << "wide") {
        EXPECT_EQ(stat((folder + "/\xEF\xBC\xA1.txt").c_str(), &st) == 0, rules.folding == CaseFolding::Unicode)
            << "folds case beyond ASCII";
    }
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

// What each kind of disk refuses before any call, and how long a name it holds: 255
// UTF-16 units on Windows' disks, 255 bytes of UTF-8 on this platform's own. A
// character whose trail byte is "|" (− 0x817C) is no "|".
TEST(DiskRules, TellTheNamesADiskCannotHold)
{
    DiskRules exFat;
    exFat.windowsNames = true;
    exFat.unit = LengthUnit::Utf16Units;
    const DiskRules ext4;
    const auto repeat = [](const std::string& text, int times) {
        std::string repeated;
        for (int i = 0; i < times; ++i)
            repeated += text;
        return repeated;
    };
    const std::string kana = Sjis("あ");      // two CP932 bytes, three of UTF-8
    const std::string narrow = Sjis("ｱ");     // one CP932 byte, three of UTF-8
    using platform::NameFault;
    struct Case {
        std::string name;
        NameFault onExFat;
        NameFault onExt4;
    } cases[] = {
        {"IMG_0001.JPG", NameFault::None, NameFault::None},
        {"a:b.jpg", NameFault::RefusedCharacter, NameFault::None},
        {"why?.jpg", NameFault::RefusedCharacter, NameFault::None},
        {"say \"hi\".jpg", NameFault::RefusedCharacter, NameFault::None},
        {"<a>.jpg", NameFault::RefusedCharacter, NameFault::None},
        {"a|b.jpg", NameFault::RefusedCharacter, NameFault::None},
        {"a*b.jpg", NameFault::RefusedCharacter, NameFault::None},
        {"\x81\x7C.jpg", NameFault::None, NameFault::None}, // − 0x817C
        {"photo.", NameFault::TrailingDotOrSpace, NameFault::None},
        {"photo ", NameFault::TrailingDotOrSpace, NameFault::None},
        {repeat(kana, 85), NameFault::None, NameFault::None},   // 255 bytes
        {repeat(kana, 86), NameFault::None, NameFault::TooLong},
        {repeat(kana, 200), NameFault::None, NameFault::TooLong},
        {repeat(kana, 255), NameFault::None, NameFault::TooLong},
        {repeat(kana, 256), NameFault::TooLong, NameFault::TooLong},
        {repeat(narrow, 86), NameFault::None, NameFault::TooLong},
        {repeat("a", 255), NameFault::None, NameFault::None},
        {repeat("a", 256), NameFault::TooLong, NameFault::TooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::nameFault(c.name, exFat), c.onExFat);
        EXPECT_EQ(platform::nameFault(c.name, ext4), c.onExt4);
    }
    EXPECT_TRUE(platform::takesShortNamesAsTheyAre(ext4));
    EXPECT_FALSE(platform::takesShortNamesAsTheyAre(exFat));
}

// Names compare as each kind of disk compares them: a trail byte that reads as a
// small letter (ヂ 0x8361) is never folded into another character (ア 0x8341), and
// ASCII folding leaves the wide letters.
TEST(DiskRules, CompareNamesAsTheDiskFoldsThem)
{
    struct Case {
        std::string a;
        std::string b;
        bool sameAscii;
        bool sameUnicode;
    } cases[] = {
        {"img_0001.jpg", "IMG_0001.JPG", true, true},
        {Sjis("ヂ"), Sjis("ア"), false, false}, // 0x8361 and 0x8341
        {Sjis("ａｂ.jpg"), Sjis("ＡＢ.jpg"), false, true},
        {Sjis("αω"), Sjis("ΑΩ"), false, true},
        {Sjis("яблоко"), Sjis("ЯБЛОКО"), false, true},
        {Sjis("ⅰ"), Sjis("Ⅰ"), false, true},
        {Sjis("ｱ"), Sjis("ア"), false, false},
        {"a.jpg", "b.jpg", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(platform::comparedName(c.a, CaseFolding::None) == platform::comparedName(c.b, CaseFolding::None),
                  c.a == c.b);
        EXPECT_EQ(platform::comparedName(c.a, CaseFolding::Ascii) == platform::comparedName(c.b, CaseFolding::Ascii),
                  c.sameAscii);
        EXPECT_EQ(platform::comparedName(c.a, CaseFolding::Unicode)
                      == platform::comparedName(c.b, CaseFolding::Unicode),
                  c.sameUnicode);
    }
}

// Many folders of one disk share its rules; a folder a pass is to make has the rules
// of the folder it is made in.
TEST(DiskRules, CacheAnswersPerFolder)
{
    TestDir dir;
    dir.folder("a");
    platform::DiskRulesCache cache;
    const auto direct = platform::diskRulesOf(*platform::internalPath(dir.path()));
    ASSERT_TRUE(direct);
    EXPECT_EQ(cache.rulesOf(*platform::internalPath(dir.path("a"))), direct);
    EXPECT_EQ(cache.rulesOf(*platform::internalPath(dir.path())), direct);
    EXPECT_EQ(cache.rulesOf(*platform::internalPath(dir.path("new"))), std::nullopt);
    EXPECT_EQ(cache.rulesOfFolderOrParent(*platform::internalPath(dir.path("new"))), *direct);
}

} // namespace
