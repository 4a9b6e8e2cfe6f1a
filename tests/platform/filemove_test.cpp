#include "platform/filemove.h"

#include "MoveTestSupport.h"

#include <fcntl.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <set>
#include <thread>

namespace {

using platform::MoveResult;
using platform::testing::MoveStep;

using namespace movetest;

// The ways a move can go. Each but the first is forced by failing the steps of the
// ways before it, as a file system that refuses them would.
enum class Way { NoReplaceRename, LinkAndUnlink, ClaimThenRename, CopyAcross, CopyUnderTemporaryName };

int refusedByWay(Way way, MoveStep step)
{
    switch (way) {
    case Way::NoReplaceRename:
        return 0;
    case Way::LinkAndUnlink:
        return step == MoveStep::Rename ? EINVAL : 0;
    case Way::ClaimThenRename:
        return step == MoveStep::Rename ? EINVAL : step == MoveStep::Link ? EPERM : 0;
    case Way::CopyAcross:
        return step == MoveStep::Rename ? EXDEV : 0;
    case Way::CopyUnderTemporaryName:
        return step == MoveStep::Rename ? EXDEV : step == MoveStep::UnnamedCopy ? EOPNOTSUPP : 0;
    }
    return 0;
}

std::string wayName(Way way)
{
    switch (way) {
    case Way::NoReplaceRename:
        return "NoReplaceRename";
    case Way::LinkAndUnlink:
        return "LinkAndUnlink";
    case Way::ClaimThenRename:
        return "ClaimThenRename";
    case Way::CopyAcross:
        return "CopyAcross";
    case Way::CopyUnderTemporaryName:
        return "CopyUnderTemporaryName";
    }
    return "";
}

void PrintTo(Way way, std::ostream* os)
{
    *os << wayName(way);
}

void setModeAndTime(const std::string& nativePath, mode_t mode, timespec mtime)
{
    ASSERT_EQ(chmod(nativePath.c_str(), mode), 0);
    const timespec times[2] = {{1000000000, 0}, mtime};
    ASSERT_EQ(utimensat(AT_FDCWD, nativePath.c_str(), times, 0), 0);
}

// The source's content, mode and last-write time are what the destination has now.
void expectSameFile(const std::string& content, const struct stat& before, const TestDir& dir,
                    const std::string& nativeRelative)
{
    EXPECT_EQ(contentOf(dir.path(nativeRelative)), content);
    const struct stat after = statOf(dir.path(nativeRelative));
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

class MoveEachWay : public testing::TestWithParam<Way> {
protected:
    MoveEachWay()
        : m_hook([this](MoveStep step) {
            m_steps.insert(step);
            return refusedByWay(GetParam(), step);
        })
    {
    }
    TestDir m_dir;
    std::set<MoveStep> m_steps;
    ScopedFaultHook m_hook;
};

TEST_P(MoveEachWay, MovesAJapaneseNamedFileIntoAFolderKeepingContentModeAndTime)
{
    // ソ (83 5C) and 表 (95 5C) end in the byte of "\", which must stay part of them.
    m_dir.file("\xE3\x82\xBD.jpg", "photo bytes");
    m_dir.folder("\xE8\xA1\xA8");
    setModeAndTime(m_dir.path("\xE3\x82\xBD.jpg"), 0640, {1104535800, 123456789});
    const struct stat before = statOf(m_dir.path("\xE3\x82\xBD.jpg"));

    EXPECT_EQ(moveFileNoReplace(at(m_dir, "\x83\x5C.jpg"), at(m_dir, "\x95\x5C\\\x8E\xCA\x90\x5E\x83\x5C.jpg")),
              MoveResult::Moved);

    EXPECT_FALSE(m_dir.exists("\xE3\x82\xBD.jpg"));
    expectSameFile("photo bytes", before, m_dir, "\xE8\xA1\xA8/\xE5\x86\x99\xE7\x9C\x9F\xE3\x82\xBD.jpg");
    // The forced way was really taken.
    if (GetParam() == Way::LinkAndUnlink) {
        EXPECT_TRUE(m_steps.count(MoveStep::Link) && m_steps.count(MoveStep::RemoveSource));
    }
    if (GetParam() == Way::CopyAcross || GetParam() == Way::CopyUnderTemporaryName) {
        EXPECT_TRUE(m_steps.count(MoveStep::CopyData) && m_steps.count(MoveStep::SyncCopy));
        EXPECT_EQ(snapshot(m_dir).size(), 2u) << "no temporary name is left behind";
    }
}

TEST_P(MoveEachWay, RefusedMovesLeaveEverythingAsItWas)
{
    m_dir.file("photo.jpg", "photo");
    m_dir.file("taken.jpg", "taken");
    m_dir.file("album/inner.jpg", "inner");
    m_dir.file("plain", "not a folder");
    m_dir.link(m_dir.path("nothing"), "dangling");
    const auto before = snapshot(m_dir);

    struct Refusal {
        const char* label;
        const char* from;
        std::string to;
        MoveResult expected;
    };
    const Refusal refusals[] = {
        {"onto a file", "photo.jpg", "taken.jpg", MoveResult::DestinationExists},
        {"onto a dangling link", "photo.jpg", "dangling", MoveResult::DestinationExists},
        {"onto a folder", "photo.jpg", "album", MoveResult::DestinationExists},
        {"onto itself", "photo.jpg", "photo.jpg", MoveResult::DestinationExists},
        {"vanished source", "gone.jpg", "new.jpg", MoveResult::SourceMissing},
        {"source folder gone", "gone\\photo.jpg", "new.jpg", MoveResult::SourceMissing},
        {"missing folder", "photo.jpg", "nowhere\\photo.jpg", MoveResult::FolderMissing},
        {"folder that is a file", "photo.jpg", "plain\\photo.jpg", MoveResult::FolderMissing},
        {"name too long", "photo.jpg", std::string(300, 'n'), MoveResult::NameTooLong},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.label);
        EXPECT_EQ(moveFileNoReplace(at(m_dir, r.from), at(m_dir, r.to)), r.expected);
        EXPECT_EQ(snapshot(m_dir), before);
    }
}

TEST_P(MoveEachWay, TheSecondOfTwoMovesOntoOneNameIsRefused)
{
    m_dir.file("a/first.jpg", "first");
    m_dir.file("b/second.jpg", "second");

    EXPECT_EQ(moveFileNoReplace(at(m_dir, "a\\first.jpg"), at(m_dir, "out.jpg")), MoveResult::Moved);
    EXPECT_EQ(moveFileNoReplace(at(m_dir, "b\\second.jpg"), at(m_dir, "out.jpg")), MoveResult::DestinationExists);

    EXPECT_EQ(m_dir.read("out.jpg"), "first");
    EXPECT_EQ(m_dir.read("b/second.jpg"), "second");
}

// A name of the most bytes a name may have still moves every way, also where the
// copy first gets a temporary name made from it.
TEST_P(MoveEachWay, MovesANameOfTheLongestLength)
{
    std::string longest; // 85 times 写, 255 bytes of UTF-8
    std::string longestCp932;
    for (int i = 0; i < 85; ++i) {
        longest += "\xE5\x86\x99";
        longestCp932 += "\x8E\xCA";
    }
    m_dir.file("a/" + longest, "photo");
    m_dir.folder("b");

    EXPECT_EQ(moveFileNoReplace(at(m_dir, "a\\" + longestCp932), at(m_dir, "b\\" + longestCp932)),
              MoveResult::Moved);

    std::set<std::string> entries;
    for (const auto& [entry, description] : snapshot(m_dir))
        entries.insert(entry);
    EXPECT_EQ(entries, (std::set<std::string>{"a", "b", "b/" + longest}));
    EXPECT_EQ(m_dir.read("b/" + longest), "photo");
}

INSTANTIATE_TEST_SUITE_P(Ways, MoveEachWay,
    testing::Values(Way::NoReplaceRename, Way::LinkAndUnlink, Way::ClaimThenRename, Way::CopyAcross,
                    Way::CopyUnderTemporaryName),
    [](const auto& info) { return wayName(info.param); });

// A rename that changes only letter case. No disk here ignores case, so one is
// played by two hard links of one file whose names differ in case: the kernel then
// reports the destination as existing and as the same file, as such a disk does.
class CaseOnlyRename : public testing::TestWithParam<Way> {
protected:
    CaseOnlyRename()
    {
        m_dir.file("IMG_0001.JPG", "photo");
        EXPECT_EQ(link(m_dir.path("IMG_0001.JPG").c_str(), m_dir.path("img_0001.jpg").c_str()), 0);
    }
    TestDir m_dir;
};

TEST_P(CaseOnlyRename, SucceedsWhereTheDiskIgnoresCase)
{
    // On such a disk both names are one entry, so the second goes with the first:
    // the hook removes it once, as soon as the first name has gone away.
    bool folded = false;
    ScopedFaultHook hook([&](MoveStep step) {
        if (!folded && !m_dir.exists("IMG_0001.JPG")) {
            folded = true;
            fs::remove(m_dir.path("img_0001.jpg"));
        }
        return refusedByWay(GetParam(), step);
    });

    EXPECT_EQ(moveFileNoReplace(at(m_dir, "IMG_0001.JPG"), at(m_dir, "img_0001.jpg")), MoveResult::Moved);

    EXPECT_EQ(snapshot(m_dir).size(), 1u) << "no temporary name is left behind";
    EXPECT_EQ(m_dir.read("img_0001.jpg"), "photo");
}

TEST_P(CaseOnlyRename, NeverDropsOneOfTwoRealHardLinks)
{
    m_dir.file("other.jpg", "other");
    ASSERT_EQ(link(m_dir.path("other.jpg").c_str(), m_dir.path("second name.jpg").c_str()), 0);
    ScopedFaultHook hook([this](MoveStep step) { return refusedByWay(GetParam(), step); });
    const auto before = snapshot(m_dir);

    EXPECT_EQ(moveFileNoReplace(at(m_dir, "IMG_0001.JPG"), at(m_dir, "img_0001.jpg")),
              MoveResult::DestinationExists);
    EXPECT_EQ(moveFileNoReplace(at(m_dir, "other.jpg"), at(m_dir, "second name.jpg")),
              MoveResult::DestinationExists);
    EXPECT_EQ(snapshot(m_dir), before);
}

// Killed between its two steps (no disk here ignores case, so the moment is reached
// through the seam), the rename leaves the file under a visible name beside its own
// that says which file it is.
TEST_P(CaseOnlyRename, KilledBetweenItsStepsLeavesTheFileUnderAVisibleName)
{
    const pid_t child = fork();
    if (child == 0) {
        platform::testing::setMoveFaultHook([this](MoveStep step) {
            if (!m_dir.exists("IMG_0001.JPG")) {
                fs::remove(m_dir.path("img_0001.jpg"));
                raise(SIGKILL);
            }
            return refusedByWay(GetParam(), step);
        });
        moveFileNoReplace(at(m_dir, "IMG_0001.JPG"), at(m_dir, "img_0001.jpg"));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    const auto entries = snapshot(m_dir);
    ASSERT_EQ(entries.size(), 1u);
    const std::string left = entries.begin()->first;
    EXPECT_TRUE(left.starts_with("IMG_0001.JPG.fylora-swap-")) << left;
    EXPECT_EQ(m_dir.read(left), "photo");
}

INSTANTIATE_TEST_SUITE_P(Ways, CaseOnlyRename,
    testing::Values(Way::NoReplaceRename, Way::LinkAndUnlink, Way::ClaimThenRename),
    [](const auto& info) { return wayName(info.param); });

TEST(MoveFile, AcrossRealFileSystemsKeepsContentModeAndTime)
{
    if (access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no /dev/shm";
    TestDir memory("/dev/shm");
    TestDir disk;
    if (statOf(memory.path()).st_dev == statOf(disk.path()).st_dev)
        GTEST_SKIP() << "/dev/shm and the temporary folder are one file system";
    const std::string content = patterned(3 << 20);
    memory.file("photo.jpg", content);
    memory.folder("album");
    memory.link(memory.path("photo.jpg"), "alias.jpg");
    disk.file("taken.jpg", "taken");
    setModeAndTime(memory.path("photo.jpg"), 0604, {1104535800, 987654321});
    const struct stat before = statOf(memory.path("photo.jpg"));

    EXPECT_EQ(moveFileNoReplace(at(memory, "photo.jpg"), at(disk, "taken.jpg")), MoveResult::DestinationExists);
    EXPECT_EQ(disk.read("taken.jpg"), "taken");
    EXPECT_EQ(moveFileNoReplace(at(memory, "alias.jpg"), at(disk, "alias.jpg")), MoveResult::NotRegularFile);
    EXPECT_EQ(moveFileNoReplace(at(memory, "album"), at(disk, "album")), MoveResult::NotRegularFile);
    EXPECT_FALSE(disk.exists("alias.jpg") || disk.exists("album"));

    EXPECT_EQ(moveFileNoReplace(at(memory, "photo.jpg"), at(disk, "photo.jpg")), MoveResult::Moved);
    EXPECT_FALSE(memory.exists("photo.jpg"));
    expectSameFile(content, before, disk, "photo.jpg");
}

// A step that fails part of the way through a move leaves the source exactly as it
// was and nothing at the destination, whatever had been done already.
TEST(MoveFile, AFailedStepUndoesWhatWasDone)
{
    struct Fault {
        const char* label;
        Way way;
        MoveStep step;
        int failingCall; // counted from 1 over the calls of that step
        int error;
        MoveResult expected;
    };
    const Fault faults[] = {
        {"refused permission", Way::NoReplaceRename, MoveStep::Rename, 1, EACCES, MoveResult::PermissionDenied},
        {"full disk", Way::NoReplaceRename, MoveStep::Rename, 1, ENOSPC, MoveResult::NoSpace},
        {"old name cannot go after the link", Way::LinkAndUnlink, MoveStep::RemoveSource, 1, EACCES,
         MoveResult::PermissionDenied},
        {"disk fills in the middle of a copy", Way::CopyAcross, MoveStep::CopyData, 2, ENOSPC, MoveResult::NoSpace},
        {"copy cannot be flushed", Way::CopyAcross, MoveStep::SyncCopy, 1, EIO, MoveResult::Other},
        {"source cannot go after the copy", Way::CopyAcross, MoveStep::RemoveSource, 1, EACCES,
         MoveResult::PermissionDenied},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.label);
        TestDir dir;
        dir.file("big.bin", patterned(3 << 20));
        const auto before = snapshot(dir);
        int calls = 0;
        bool copyHadItsName = false;
        ScopedFaultHook hook([&](MoveStep step) {
            if (step == MoveStep::CopyData)
                copyHadItsName |= dir.exists("moved.bin");
            if (step != f.step || ++calls != f.failingCall)
                return refusedByWay(f.way, step);
            return f.error;
        });

        EXPECT_EQ(moveFileNoReplace(at(dir, "big.bin"), at(dir, "moved.bin")), f.expected);

        EXPECT_EQ(calls, f.failingCall);
        EXPECT_EQ(snapshot(dir), before);
        EXPECT_FALSE(copyHadItsName) << "a copy under way must not be taken for the file";
    }
}

// Another program takes the old name away just before the move removes it: the new
// name is then the file's only one and must not be undone.
TEST(MoveFile, KeepsTheNewNameWhenTheOldOneVanishesAtTheLastStep)
{
    for (const Way way : {Way::LinkAndUnlink, Way::CopyAcross}) {
        SCOPED_TRACE(wayName(way));
        TestDir dir;
        dir.file("photo.jpg", "photo");
        ScopedFaultHook hook([&](MoveStep step) {
            if (step != MoveStep::RemoveSource)
                return refusedByWay(way, step);
            fs::remove(dir.path("photo.jpg"));
            return ENOENT;
        });

        EXPECT_EQ(moveFileNoReplace(at(dir, "photo.jpg"), at(dir, "moved.jpg")), MoveResult::Moved);
        EXPECT_EQ(dir.read("moved.jpg"), "photo");
    }
}

// A program that opens the file for writing during the copy: it waits until the move
// has given the file up, and then its write lands in the file, which stays.
TEST(MoveFile, AFileOpenedForWritingDuringTheCopyIsNotRemoved)
{
    TestDir dir;
    const std::string content = patterned(3 << 20);
    dir.file("growing.bin", content);
    std::thread writer;
    int chunks = 0;
    ScopedFaultHook hook([&](MoveStep step) {
        if (step == MoveStep::CopyData && ++chunks == 2) {
            // A program that does not wait is told so at once; the one that waits
            // writes as soon as it may.
            EXPECT_EQ(open(dir.path("growing.bin").c_str(), O_WRONLY | O_NONBLOCK), -1);
            writer = std::thread([&] { std::ofstream(dir.path("growing.bin"), std::ios::binary | std::ios::app) << "more"; });
        }
        return refusedByWay(Way::CopyAcross, step);
    });

    EXPECT_EQ(moveFileNoReplace(at(dir, "growing.bin"), at(dir, "moved.bin")), MoveResult::InUse);
    writer.join();

    EXPECT_EQ(contentOf(dir.path("growing.bin")), content + "more");
    EXPECT_FALSE(dir.exists("moved.bin"));
}

TEST(MoveFile, RefusesPathsThatWouldNameSomethingElse)
{
    TestDir dir;
    dir.file("photo.jpg", "photo");
    dir.file("sub/inner.jpg", "inner");
    const auto before = snapshot(dir);

    struct Refusal {
        const char* label;
        std::string from;
        std::string to;
        MoveResult expected;
    };
    const std::string root = *platform::internalPath(dir.path());
    const Refusal refusals[] = {
        {"empty destination name", root + "\\photo.jpg", root + "\\", MoveResult::InvalidName},
        {"destination .", root + "\\photo.jpg", root + "\\.", MoveResult::InvalidName},
        {"destination ..", root + "\\photo.jpg", root + "\\sub\\..", MoveResult::InvalidName},
        {"destination .. by slash", root + "\\photo.jpg", root + "/sub/..", MoveResult::InvalidName},
        {"source folder itself", root + "\\sub\\", root + "\\moved", MoveResult::InvalidName},
        {"source ..", root + "\\sub\\..", root + "\\moved", MoveResult::InvalidName},
        {"empty paths", "", "", MoveResult::InvalidName},
        {"lone lead byte", root + "\\photo.jpg", root + "\\\x83", MoveResult::InvalidPath},
        {"NUL inside the name", root + "\\photo.jpg", root + "\\sub" + std::string(1, '\0') + "x",
         MoveResult::InvalidPath},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.label);
        EXPECT_EQ(moveFileNoReplace(r.from, r.to), r.expected);
        EXPECT_EQ(snapshot(dir), before);
    }
}

TEST(SafeFileName, RefusesNamesThatAreNotOneComponentEachForItsReason)
{
    using platform::MoveResult;
    struct Case {
        std::string name;
        std::optional<MoveResult> refusal;
    };
    const Case cases[] = {
        {"photo 001.jpg", std::nullopt},
        {"...", std::nullopt},
        {"\x83\x5C.jpg", std::nullopt},             // ソ.jpg: 5C is its trail byte
        {"\x8E\xCA\x90\x5E\x95\x5C", std::nullopt}, // 写真表
        {"", MoveResult::InvalidName},
        {".", MoveResult::InvalidName},
        {"..", MoveResult::InvalidName},
        {"a/b.jpg", MoveResult::SeparatorInName},
        {"a\\b.jpg", MoveResult::SeparatorInName},
        {"\x83\x5C\\", MoveResult::SeparatorInName}, // ソ followed by a real "\"
        {"\\", MoveResult::SeparatorInName},
        {"tab\there", MoveResult::UnlistableCharacter},
        {"*photo.jpg", MoveResult::UnlistableCharacter}, // a "*" would hide the file from the folder listing
        {"a*b.jpg", MoveResult::UnlistableCharacter},
        {"a*b/c", MoveResult::SeparatorInName}, // the separator is told first
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::fileNameRefusal(c.name), c.refusal) << c.name;
        EXPECT_EQ(platform::isSafeFileName(c.name), !c.refusal) << c.name;
    }
}

} // namespace
