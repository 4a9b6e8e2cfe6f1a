// A move that finds a new version in place of its source gives that version its
// name back. When a third program has created a file under the name in the moment
// the name was set aside, the new version goes to a visible numbered name beside it,
// and the pass hears where.

#include "platform/movepass.h"

#include "MoveTestSupport.h"
#include "TreeContents.h"

#include <fcntl.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

namespace {

using platform::MovePass;
using platform::MoveResult;
using platform::testing::MoveStep;
using namespace movetest;

struct Heard : MovePass::Observer {
    std::vector<MoveResult> results;
    std::vector<CString> kept;
    void moveFinished(std::size_t, MoveResult result) override { results.push_back(result); }
    void newVersionKeptAs(std::size_t, const CString& path) override { kept.push_back(path); }
};

Heard moveAlone(const CString& from, const CString& to)
{
    Heard heard;
    {
        MovePass pass(heard);
        pass.move(0, from, to);
    }
    return heard;
}

// The internal path of a native name in the folder, read in the form it has.
CString internalBeside(const TestDir& dir, const std::string& nativeName)
{
    return *platform::internalPath(dir.path()) + "\\" + *platform::internalPath(nativeName);
}

struct PutBackCase {
    const char* label;
    std::string name;               // native, as on disk
    std::vector<std::string> taken; // names beside it that are not free
    std::string kept;               // where the new version must end up
};

const PutBackCase kCases[] = {
    {"name with an extension", "photo.jpg", {}, "photo (2).jpg"},
    {"first numbered name taken", "photo.jpg", {"photo (2).jpg"}, "photo (3).jpg"},
    {"name without an extension", "notes", {}, "notes (2)"},
    {"raw Shift-JIS name keeps its bytes", "\x82\xa0.jpg", {}, "\x82\xa0 (2).jpg"},
    {"numbered name taken in another form", "\xe3\x81\x82.jpg", {"\x82\xa0 (2).jpg"}, "\xe3\x81\x82 (3).jpg"},
};

// A third program creates the name at the exact moment the new version was to get it
// back, for the copy to another file system and for the way of linking and
// unlinking: the third file keeps the name, the new version is beside it under a
// numbered name, nothing is left under a hidden name, and the move fails.
TEST(PutBack, ANameTakenMeanwhileLeavesTheNewVersionUnderAVisibleName)
{
    for (const bool across : {true, false}) {
        for (const PutBackCase& c : kCases) {
            SCOPED_TRACE(std::string(c.label) + (across ? ", copy" : ", link and unlink"));
            TestDir dir;
            dir.file(c.name, "old version");
            TreeFiles expected{{c.name, "third program"}, {c.kept, "new version"}};
            for (const std::string& taken : c.taken)
                expected[dir.file(taken, "taken").substr(dir.path().size() + 1)] = "taken";
            ScopedFaultHook hook([&](MoveStep step) {
                if (step == MoveStep::Rename)
                    return across ? EXDEV : EINVAL;
                if (step == MoveStep::RemoveSource)
                    saveByRenamingOver(dir, c.name, "new version");
                if (step == MoveStep::PutBack)
                    dir.file(c.name, "third program");
                return 0;
            });

            const Heard heard = moveAlone(internalBeside(dir, c.name), at(dir, "moved.jpg"));

            EXPECT_EQ(Files(dir.path()), expected);
            EXPECT_EQ(heard.results, std::vector<MoveResult>{MoveResult::InUse});
            EXPECT_EQ(heard.kept, std::vector<CString>{internalBeside(dir, c.kept)});
        }
    }
}

// Creates the name, the moment it is free, as a download or a sync tool might,
// until told to stop.
class SpinningCreator {
public:
    explicit SpinningCreator(std::string path)
        : m_thread([this, path = std::move(path)] {
            while (!m_stop) {
                const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
                if (fd >= 0) {
                    (void)!write(fd, "third program", 13);
                    close(fd);
                    return;
                }
            }
        })
    {
    }
    ~SpinningCreator() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The same against a real creator that spins beside the move, from /dev/shm and from
// a private tmpfs to the disk: whoever wins the name, the new version is under a
// visible name and the pass hears where, whenever it is not the old one.
TEST(PutBack, ASpinningCreatorNeverHidesTheNewVersion)
{
    TestDir disk;
    std::optional<TestDir> shm;
    if (access("/dev/shm", W_OK) == 0 && !sameFileSystem("/dev/shm", disk.path()))
        shm.emplace("/dev/shm");
    ScopedMount tmpfs("tmpfs", "size=16m");
    std::vector<const TestDir*> sources;
    if (shm)
        sources.push_back(&*shm);
    if (tmpfs.mounted())
        sources.push_back(&tmpfs.dir());
    if (sources.empty())
        GTEST_SKIP() << "neither /dev/shm nor a tmpfs mount is another file system than the disk here";

    // The name is free for a few microseconds per move; the creator takes it in about
    // one move of a few hundred.
    constexpr int kAttempts = 200;
    int taken = 0;
    for (const TestDir* source : sources) {
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            SCOPED_TRACE(source->path() + ", attempt " + std::to_string(attempt));
            const std::string old = patterned(4096, attempt);
            std::ofstream(source->path("photo.jpg"), std::ios::binary) << old;
            std::optional<SpinningCreator> creator;
            ScopedFaultHook hook([&](MoveStep step) {
                if (step == MoveStep::RemoveSource) {
                    saveByRenamingOver(*source, "photo.jpg", "new version");
                    creator.emplace(source->path("photo.jpg"));
                }
                return 0;
            });

            const Heard heard = moveAlone(at(*source, "photo.jpg"), at(disk, "photo.jpg"));
            ASSERT_TRUE(creator.has_value()) << "the move never came to removing its source";
            creator->stop();

            EXPECT_EQ(heard.results, std::vector<MoveResult>{MoveResult::InUse});
            EXPECT_TRUE(Files(disk.path()).empty());
            const TreeFiles files = Files(source->path());
            if (heard.kept.empty()) {
                EXPECT_EQ(files, (TreeFiles{{"photo.jpg", "new version"}}));
            } else {
                ++taken;
                EXPECT_EQ(files, (TreeFiles{{"photo.jpg", "third program"}, {"photo (2).jpg", "new version"}}));
                EXPECT_EQ(heard.kept, std::vector<CString>{at(*source, "photo (2).jpg")});
            }
            fs::remove(source->path("photo.jpg"));
            fs::remove(source->path("photo (2).jpg"));
        }
    }
    std::printf("The creator took the name set aside in %d of %zu moves.\n", taken, sources.size() * kAttempts);
}

} // namespace
