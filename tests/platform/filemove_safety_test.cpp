// The move to another file system meets other programs on real file systems: an
// editor that saves by renaming a new file over the old one, a shared writable
// mapping, a process killed in the middle, another user's set-ID program, extended
// attributes and devices.

#include "platform/filemove.h"

#include "MoveTestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using platform::MoveResult;
using platform::testing::MoveStep;
using namespace movetest;

struct Watch {
    const TestDir* dir;
    std::uint32_t events;
};

// Waits in its own thread until one of the folders reports one of its events for
// name, then runs action once.
class OnFolderEvent {
public:
    OnFolderEvent(std::vector<Watch> watches, std::string name, std::function<void()> action)
        : m_fd(inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
    {
        for (const Watch& w : watches)
            inotify_add_watch(m_fd, w.dir->path().c_str(), w.events);
        m_thread = std::thread([this, name = std::move(name), action = std::move(action)] {
            alignas(inotify_event) char buffer[4096];
            // Told to stop, it still reads what has arrived by then.
            for (;;) {
                pollfd p{m_fd, POLLIN, 0};
                if (poll(&p, 1, 10) <= 0) {
                    if (m_stop)
                        return;
                    continue;
                }
                const ssize_t got = read(m_fd, buffer, sizeof buffer);
                for (ssize_t at = 0; at < got;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    if (event->len > 0 && name == event->name) {
                        action();
                        m_fired = true;
                        return;
                    }
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
        });
    }
    ~OnFolderEvent()
    {
        fired();
        close(m_fd);
    }
    // Stops waiting and answers whether the action ran.
    bool fired()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_fired;
    }

private:
    int m_fd;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

#define REQUIRE_TWO_FILE_SYSTEMS(both)                                                                       \
    TwoFileSystems both;                                                                                     \
    if (!both.available())                                                                                   \
    GTEST_SKIP() << "/dev/shm and the temporary folder are one file system"

// A new version saved at a moment of the move that another program can see (a real
// race, no seam): when the move has read the file or takes its name away, or when
// the copy appears at the destination. Whatever the move did, the newest version
// is still there under a file's name.
TEST(MoveFileSafety, AVersionSavedDuringTheMoveIsNeverLost)
{
    for (int attempt = 0; attempt < 40; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        REQUIRE_TWO_FILE_SYSTEMS(both);
        const std::string oldVersion = patterned(256 << 10, attempt);
        both.memory->file("photo.jpg", oldVersion);
        const std::string newVersion = "new version " + std::to_string(attempt);
        const std::vector<Watch> moment = attempt % 2 == 0
            ? std::vector<Watch>{{&*both.memory, IN_CLOSE_NOWRITE | IN_MOVED_FROM}}
            : std::vector<Watch>{{&*both.disk, IN_CREATE | IN_MOVED_TO}};
        OnFolderEvent editor(moment, "photo.jpg", [&] { saveByRenamingOver(*both.memory, "photo.jpg", newVersion); });

        const MoveResult result = moveFileNoReplace(at(*both.memory, "photo.jpg"), at(*both.disk, "photo.jpg"));
        ASSERT_TRUE(editor.fired());

        EXPECT_TRUE(both.memory->exists("photo.jpg") && both.memory->read("photo.jpg") == newVersion)
            << "the new version is lost";
        if (result == MoveResult::Moved) {
            EXPECT_EQ(contentOf(both.disk->path("photo.jpg")), oldVersion);
        } else {
            EXPECT_FALSE(both.disk->exists("photo.jpg"));
        }
    }
}

// The moment between the last look at the source and its removal, for the way of
// linking and unlinking within one file system and for the copy: a new version
// renamed over the source then stays, and the move is undone.
TEST(MoveFileSafety, ASourceReplacedJustBeforeItsRemovalStays)
{
    for (const bool across : {false, true}) {
        SCOPED_TRACE(across ? "copy to another file system" : "link and unlink");
        TestDir dir;
        dir.file("photo.jpg", "old version");
        ScopedFaultHook hook([&](MoveStep step) {
            if (step == MoveStep::RemoveSource)
                saveByRenamingOver(dir, "photo.jpg", "new version");
            if (step == MoveStep::Rename)
                return across ? EXDEV : EINVAL;
            return 0;
        });

        EXPECT_EQ(moveFileNoReplace(at(dir, "photo.jpg"), at(dir, "moved.jpg")), MoveResult::InUse);

        EXPECT_EQ(dir.read("photo.jpg"), "new version");
        EXPECT_FALSE(dir.exists("moved.jpg"));
    }
}

// Writes through a shared mapping change neither the size nor the times of the file.
// While such a mapping exists the file is not moved; once it is gone, it is.
TEST(MoveFileSafety, AFileMappedForWritingIsNotMoved)
{
    REQUIRE_TWO_FILE_SYSTEMS(both);
    const std::size_t size = 3 << 20;
    const std::string source = both.memory->file("data.bin", patterned(size));
    const int fd = open(source.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    auto* mapped = static_cast<char*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    close(fd);
    ASSERT_NE(mapped, MAP_FAILED);
    mapped[0] = 'A'; // the page is dirty and writable from now on: later writes leave no trace
    int chunks = 0;
    bool isMapped = true;
    ScopedFaultHook hook([&](MoveStep step) {
        if (isMapped && step == MoveStep::CopyData && ++chunks == 2)
            std::memcpy(mapped, "written during the copy", 23);
        return 0;
    });

    EXPECT_EQ(moveFileNoReplace(at(*both.memory, "data.bin"), at(*both.disk, "data.bin")), MoveResult::InUse);
    std::memcpy(mapped + 100, "written after", 13);

    EXPECT_FALSE(both.disk->exists("data.bin"));
    ASSERT_TRUE(both.memory->exists("data.bin"));
    EXPECT_EQ(contentOf(source), std::string(mapped, size)) << "every write through the mapping is in the file";
    const std::string lastContent(mapped, size);
    munmap(mapped, size);
    isMapped = false;
    EXPECT_EQ(moveFileNoReplace(at(*both.memory, "data.bin"), at(*both.disk, "data.bin")), MoveResult::Moved);
    EXPECT_EQ(contentOf(both.disk->path("data.bin")), lastContent);
}

// A move killed in the middle of its copy leaves the source whole and nothing that
// could be taken for the file at the destination.
TEST(MoveFileSafety, AMoveKilledDuringTheCopyLeavesNoPartFile)
{
    REQUIRE_TWO_FILE_SYSTEMS(both);
    const std::string content = patterned(4 << 20);
    both.memory->file("video.mp4", content);

    const pid_t child = fork();
    if (child == 0) {
        int chunks = 0;
        platform::testing::setMoveFaultHook([&](MoveStep step) {
            if (step == MoveStep::CopyData && ++chunks == 3)
                raise(SIGKILL);
            return 0;
        });
        moveFileNoReplace(at(*both.memory, "video.mp4"), at(*both.disk, "video.mp4"));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(contentOf(both.memory->path("video.mp4")), content);
    EXPECT_TRUE(snapshot(*both.disk).empty());
}

// A copy that fails when its folder no longer lets it be removed (as a disk that
// turns read-only does) leaves nothing behind under the file's name either.
TEST(MoveFileSafety, AFailedCopyInAFolderThatTurnedReadOnlyLeavesNothing)
{
    REQUIRE_TWO_FILE_SYSTEMS(both);
    for (TestDir* dir : {&*both.memory, &*both.disk})
        ASSERT_EQ(chown(dir->path().c_str(), kNobody, kNogroup), 0);
    const std::string source = both.memory->file("photo.jpg", patterned(3 << 20));
    ASSERT_EQ(chown(source.c_str(), kNobody, kNogroup), 0);
    const auto before = snapshot(*both.memory);
    const std::string folder = both.disk->path();

    const int exitCode = runAsNobody([&] {
        int chunks = 0;
        platform::testing::setMoveFaultHook([&](MoveStep step) {
            if (step != MoveStep::CopyData || ++chunks != 2)
                return 0;
            chmod(folder.c_str(), 0555);
            return EROFS;
        });
        return static_cast<int>(moveFileNoReplace(at(*both.memory, "photo.jpg"), at(*both.disk, "photo.jpg")));
    });

    EXPECT_EQ(exitCode, static_cast<int>(MoveResult::PermissionDenied));
    EXPECT_TRUE(snapshot(*both.disk).empty());
    EXPECT_EQ(snapshot(*both.memory), before);
}

// Another user's file keeps its owner and group; where the mover cannot give them,
// the copy loses its set-ID bits instead of becoming a set-ID program of the mover.
TEST(MoveFileSafety, TheCopyKeepsItsOwnerOrLosesItsSetIdBits)
{
    struct Case {
        const char* label;
        bool asNobody;
        uid_t uid;
        gid_t gid;
        mode_t mode;
        uid_t expectedUid;
        gid_t expectedGid;
        mode_t expectedMode;
    };
    const Case cases[] = {
        {"root moves nobody's set-user-ID file", false, kNobody, kNogroup, 04755, kNobody, kNogroup, 04755},
        {"root moves a set-group-ID file of group nogroup", false, 0, kNogroup, 02750, 0, kNogroup, 02750},
        {"nobody moves its file of group root", true, kNobody, 0, 06755, kNobody, kNogroup, 04755},
        {"nobody moves root's set-user-ID file", true, 0, 0, 04755, kNobody, kNogroup, 0755},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        REQUIRE_TWO_FILE_SYSTEMS(both);
        for (TestDir* dir : {&*both.memory, &*both.disk})
            ASSERT_EQ(chmod(dir->path().c_str(), 0777), 0);
        const std::string source = both.memory->file("tool", "#!/bin/sh\n");
        ASSERT_EQ(chown(source.c_str(), c.uid, c.gid), 0);
        ASSERT_EQ(chmod(source.c_str(), c.mode), 0);

        auto move = [&] {
            return static_cast<int>(moveFileNoReplace(at(*both.memory, "tool"), at(*both.disk, "tool")));
        };
        ASSERT_EQ(c.asNobody ? runAsNobody(move) : move(), static_cast<int>(MoveResult::Moved));

        const struct stat copy = statOf(both.disk->path("tool"));
        EXPECT_EQ(copy.st_uid, c.expectedUid);
        EXPECT_EQ(copy.st_gid, c.expectedGid);
        EXPECT_EQ(copy.st_mode & 07777, c.expectedMode);
        EXPECT_EQ(both.disk->read("tool"), "#!/bin/sh\n");
    }
}

// A call interrupted by a signal is tried again instead of failing the move.
TEST(MoveFileSafety, AnInterruptedCallIsTriedAgain)
{
    for (const MoveStep interrupted : {MoveStep::OpenFile, MoveStep::CloseFile, MoveStep::SyncCopy}) {
        SCOPED_TRACE(static_cast<int>(interrupted));
        TestDir dir;
        dir.file("photo.jpg", "photo");
        bool once = false;
        ScopedFaultHook hook([&](MoveStep step) {
            if (step == MoveStep::Rename)
                return EXDEV;
            if (step == interrupted && !once) {
                once = true;
                return EINTR;
            }
            return 0;
        });

        EXPECT_EQ(moveFileNoReplace(at(dir, "photo.jpg"), at(dir, "moved.jpg")), MoveResult::Moved);
        EXPECT_TRUE(once);
        EXPECT_EQ(dir.read("moved.jpg"), "photo");
        EXPECT_FALSE(dir.exists("photo.jpg"));
    }
}

// A pipe or a device is refused by its type, without being opened: opening a tape
// rewinds it, opening a terminal can make it the controlling one.
TEST(MoveFileSafety, ADeviceOrPipeIsNeverOpened)
{
    REQUIRE_TWO_FILE_SYSTEMS(both);
    ASSERT_EQ(mkfifo(both.memory->path("pipe").c_str(), 0644), 0);
    ASSERT_EQ(mknod(both.memory->path("device").c_str(), S_IFCHR | 0644, makedev(1, 3)), 0);
    for (const char* name : {"pipe", "device"}) {
        SCOPED_TRACE(name);
        OnFolderEvent opened({{&*both.memory, IN_OPEN}}, name, [] {});

        EXPECT_EQ(moveFileNoReplace(at(*both.memory, name), at(*both.disk, name)), MoveResult::NotRegularFile);

        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(opened.fired());
        EXPECT_TRUE(both.memory->exists(name));
        EXPECT_FALSE(both.disk->exists(name));
    }
}

// The bytes of an access list that gives the user nobody read and write access,
// as the kernel stores it in system.posix_acl_access.
std::string accessListForNobody()
{
    struct Entry {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    const Entry entries[] = {
        {0x01, 6, ~0u},     // owner rw
        {0x02, 6, kNobody}, // user nobody rw
        {0x04, 4, ~0u},     // group r
        {0x10, 6, ~0u},     // mask rw
        {0x20, 4, ~0u},     // others r
    };
    std::string bytes(4, '\0');
    const std::uint32_t version = 2;
    std::memcpy(bytes.data(), &version, 4);
    bytes.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return bytes;
}

std::optional<std::string> attribute(const std::string& path, const char* name)
{
    std::string value(256, '\0');
    const ssize_t size = getxattr(path.c_str(), name, value.data(), value.size());
    if (size < 0)
        return std::nullopt;
    value.resize(static_cast<std::size_t>(size));
    return value;
}

// Extended attributes and the access list go along where the destination holds them;
// where it holds none (ramfs), the file moves without them.
TEST(MoveFileSafety, ExtendedAttributesAndAccessListsGoAlongWhereTheyCan)
{
    REQUIRE_TWO_FILE_SYSTEMS(both);
    ScopedMount ramfs("ramfs", "");
    const std::string acl = accessListForNobody();
    auto makeSource = [&](const std::string& name) {
        const std::string path = both.memory->file(name, "tagged photo");
        ASSERT_EQ(setxattr(path.c_str(), "user.comment", "holiday", 7, 0), 0);
        ASSERT_EQ(setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0);
    };

    makeSource("a.jpg");
    EXPECT_EQ(moveFileNoReplace(at(*both.memory, "a.jpg"), at(*both.disk, "a.jpg")), MoveResult::Moved);
    EXPECT_EQ(attribute(both.disk->path("a.jpg"), "user.comment"), "holiday");
    EXPECT_EQ(attribute(both.disk->path("a.jpg"), "system.posix_acl_access"), acl);
    EXPECT_EQ(statOf(both.disk->path("a.jpg")).st_mode & 0777, 0664u);

    if (!ramfs.mounted())
        GTEST_SKIP() << "cannot mount ramfs here";
    makeSource("b.jpg");
    EXPECT_EQ(moveFileNoReplace(at(*both.memory, "b.jpg"), at(ramfs.dir(), "b.jpg")), MoveResult::Moved);
    EXPECT_EQ(ramfs.dir().read("b.jpg"), "tagged photo");
    EXPECT_FALSE(both.memory->exists("b.jpg"));
}

} // namespace
