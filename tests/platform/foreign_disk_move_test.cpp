#include "platform/filemove.h"
#include "platform/movepass.h"

#include "FuseDisk.h"
#include "MoveTestSupport.h"
#include "TreeContents.h"

#include <fcntl.h>
#include <sys/xattr.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <vector>

namespace {

using platform::MovePass;
using platform::MoveResult;
using namespace movetest;

// Each file's size and a digest of its content, so that a failure names the files
// that differ without printing megabytes.
std::map<std::string, std::string> Digests(const TreeFiles& files)
{
    std::map<std::string, std::string> digests;
    for (const auto& [name, content] : files)
        digests[name] = std::to_string(content.size()) + " bytes, " + std::to_string(std::hash<std::string>{}(content));
    return digests;
}

struct Outcomes : MovePass::Observer {
    std::map<std::size_t, MoveResult> heard;
    void moveFinished(std::size_t tag, MoveResult result) override { heard[tag] = result; }
};

class MoveOntoForeignDisk : public ::testing::TestWithParam<DiskFormat> {};

// These disks hold no owners, modes or extended attributes, or only some of them
// (FAT32 through its FUSE driver answers "not implemented" to a change of mode or
// owner, exFAT refuses extended attributes). A move there goes on without what the
// disk cannot hold: every copy keeps its content and gets its name, and every source
// goes, as a move by hand would. The sources carry a mode, an extended attribute
// and a set-user-ID bit, so that each of those answers is met.
TEST_P(MoveOntoForeignDisk, MovesEveryFileWithItsContent)
{
    FuseDisk disk(GetParam());
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNot();
    TestDir source;
    TreeFiles expected;
    const std::vector<std::string> names = {"IMG_0001.JPG", "IMG_0002.JPG", "memo.txt", "empty.dat", "large.bin"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string content = names[i] == "empty.dat" ? std::string()
            : names[i] == "large.bin"                       ? patterned(3 << 20, 7)
                                                            : patterned(1000 + i * 333, static_cast<unsigned>(i));
        source.file(names[i], content);
        expected["out/" + names[i]] = content;
    }
    ASSERT_EQ(chmod(source.path("memo.txt").c_str(), 0640), 0);
    ASSERT_EQ(chmod(source.path("IMG_0002.JPG").c_str(), 04755), 0);
    // Not every temporary folder holds user attributes; the move is tried either way.
    setxattr(source.path("IMG_0001.JPG").c_str(), "user.origin", "camera", 6, 0);
    fs::create_directory(disk.path("out"));

    Outcomes outcomes;
    {
        MovePass pass(outcomes);
        for (std::size_t i = 0; i < names.size(); ++i)
            pass.move(i, at(source, names[i]), *platform::internalPath(disk.path("out/" + names[i])));
        pass.flush();
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(outcomes.heard[i], MoveResult::Moved) << names[i];
    EXPECT_EQ(Digests(Files(disk.path())), Digests(expected)) << "no file lost, none left under a temporary name";
    EXPECT_EQ(Digests(Files(source.path())), Digests({})) << "every source removed";
}

// The names in a folder exactly as the disk spells them.
std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The commonest rename of camera files changes only the letter case. exFAT and FAT
// fold case, and their drivers give each spelling an inode of its own, so the new
// spelling looks like another file that is there already; the rename still comes
// through, and the disk then spells the name the new way. A new name that folds to
// another file's is refused on those disks, and that file is left alone; on NTFS,
// which keeps both spellings apart, a file of the new spelling is never replaced.
TEST_P(MoveOntoForeignDisk, RenamesChangingOnlyTheLetterCase)
{
    FuseDisk disk(GetParam());
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNot();
    const bool foldsCase = GetParam() != DiskFormat::Ntfs; // ntfs-3g keeps POSIX names apart
    std::ofstream(disk.path("IMG_0001.JPG")) << "photo";
    std::ofstream(disk.path("a.jpg")) << "a";
    std::ofstream(disk.path("b.jpg")) << "b";
    if (!foldsCase) {
        std::ofstream(disk.path("X.JPG")) << "upper";
        std::ofstream(disk.path("x.jpg")) << "lower";
    }
    const auto at = [&](const char* name) { return *platform::internalPath(disk.path(name)); };

    EXPECT_EQ(moveFileNoReplace(at("IMG_0001.JPG"), at("img_0001.jpg")), MoveResult::Moved);
    EXPECT_EQ(moveFileNoReplace(at("a.jpg"), at("B.JPG")),
              foldsCase ? MoveResult::DestinationExists : MoveResult::Moved);
    TreeFiles expected = {{"img_0001.jpg", "photo"}, {"b.jpg", "b"}};
    expected[foldsCase ? "a.jpg" : "B.JPG"] = "a";
    if (!foldsCase) {
        EXPECT_EQ(moveFileNoReplace(at("X.JPG"), at("x.jpg")), MoveResult::DestinationExists);
        expected.insert({{"X.JPG", "upper"}, {"x.jpg", "lower"}});
    }

    EXPECT_EQ(Files(disk.path()), expected);
    std::vector<std::string> spelled;
    for (const auto& [name, content] : expected)
        spelled.push_back(name);
    EXPECT_EQ(NamesIn(disk.path()), spelled) << "the disk spells each name as renamed";
}

// exFAT has neither no-replace renames nor hard links, so a new name is claimed with
// an empty file before the file is renamed over it. What happens at that moment, from
// another program (a real second process) or from a faulty driver, must never cost a
// file: one that creates the name exclusively finds it taken and the move goes on;
// one that opens the name and writes keeps what it wrote, and the move fails; a
// rename that the driver answers as done without doing it is reported as failed,
// with the file at its old name and the claim gone.
struct ClaimCase {
    const char* label;
    const char* what;
    int meanwhile; // the flags of the other program's open, or the driver's answer
    MoveResult expected;
    TreeFiles after;
};

void PrintTo(const ClaimCase& c, std::ostream* out)
{
    *out << c.what;
}

class MoveOverClaim : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(MoveOverClaim, NothingAtTheClaimedMomentCostsAFile)
{
    const ClaimCase& c = GetParam();
    FuseDisk disk(DiskFormat::ExFat);
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNot();
    std::ofstream(disk.path("IMG_0001.JPG")) << "photo";
    const std::string claimed = disk.path("new.jpg");
    int claims = 0;
    const ScopedFaultHook atClaim([&](platform::testing::MoveStep step) {
        if (step != platform::testing::MoveStep::RenameOverClaim || claims++ > 0)
            return 0;
        if (c.meanwhile == platform::testing::kAnswerDoneWithoutDoing)
            return c.meanwhile;
        runInChild([&] {
            const int fd = open(claimed.c_str(), c.meanwhile | O_WRONLY | O_CLOEXEC, 0644);
            if (fd < 0)
                return 1;
            const bool written = write(fd, "theirs", 6) == 6;
            close(fd);
            return written ? 0 : 2;
        });
        return 0;
    });

    EXPECT_EQ(movetest::moveFileNoReplace(*platform::internalPath(disk.path("IMG_0001.JPG")),
                                          *platform::internalPath(claimed)),
              c.expected);
    EXPECT_EQ(claims, 1) << "the name was claimed once";
    EXPECT_EQ(Files(disk.path()), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    ExFat, MoveOverClaim,
    ::testing::Values(ClaimCase{"CreatesExclusively", "another program creates the name exclusively", O_CREAT | O_EXCL,
                                MoveResult::Moved, {{"new.jpg", "photo"}}},
                      ClaimCase{"OpensAndWrites", "another program opens the name and writes", O_CREAT | O_TRUNC,
                                MoveResult::DestinationExists, {{"IMG_0001.JPG", "photo"}, {"new.jpg", "theirs"}}},
                      ClaimCase{"DoneWithoutRenaming", "the driver answers done without renaming", platform::testing::kAnswerDoneWithoutDoing,
                                MoveResult::Other, {{"IMG_0001.JPG", "photo"}}}),
    [](const auto& info) { return std::string(info.param.label); });

INSTANTIATE_TEST_SUITE_P(Disks, MoveOntoForeignDisk,
                         ::testing::Values(DiskFormat::ExFat, DiskFormat::Fat32, DiskFormat::Ntfs),
                         [](const auto& info) { return std::string(DiskFormatName(info.param)); });

} // namespace
