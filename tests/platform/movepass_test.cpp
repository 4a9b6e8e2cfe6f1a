#include "platform/movepass.h"

#include "MoveTestSupport.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <vector>

namespace {

using platform::MovePass;
using platform::MoveResult;
using platform::testing::MoveStep;
using namespace movetest;

struct Heard {
    std::size_t tag;
    MoveResult result;
    friend bool operator==(const Heard&, const Heard&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Heard& h)
    {
        return out << "{" << h.tag << ", " << static_cast<int>(h.result) << "}";
    }
};

struct Recorder : MovePass::Observer {
    std::vector<Heard> heard;
    std::vector<std::uint64_t> totals;
    void moveFinished(std::size_t tag, MoveResult result) override { heard.push_back({tag, result}); }
    void bytesCopied(std::uint64_t total) override { totals.push_back(total); }
};

// Copies wait in batches: a copy gets its name once its batch is on the disk, and
// its source goes once those names are on the disk too, with the next batch's flush.
// Every outcome is heard once, when its source has gone.
TEST(MovePass, MovesToAnotherFileSystemInBatches)
{
    TwoFileSystems both;
    if (!both.available())
        GTEST_SKIP() << "/dev/shm and the temporary folder are one file system";
    std::map<std::string, std::string> contents;
    for (int i = 0; i < 10; ++i)
        contents["f" + std::to_string(i)] = patterned(1000 + i * 700, i);
    for (const auto& [name, content] : contents)
        both.memory->file(name, content);
    Recorder recorder;
    {
        MovePass pass(recorder, MovePass::Limits{4, 1 << 30});
        for (int i = 0; i < 10; ++i) {
            pass.move(i, at(*both.memory, "f" + std::to_string(i)), at(*both.disk, "f" + std::to_string(i)));
            const int batches = (i + 1) / 4;
            const int named = batches * 4;
            const int finished = std::max(0, batches - 1) * 4;
            ASSERT_EQ(recorder.heard.size(), std::size_t(finished)) << "after move " << i;
            EXPECT_TRUE(pass.hasPending());
            for (int f = 0; f <= i; ++f) {
                const std::string name = "f" + std::to_string(f);
                EXPECT_EQ(both.memory->exists(name), f >= finished) << name << " after move " << i;
                EXPECT_EQ(both.disk->exists(name), f < named) << name << " after move " << i;
            }
        }
    }
    std::vector<Heard> expected;
    for (std::size_t i = 0; i < 10; ++i)
        expected.push_back({i, MoveResult::Moved});
    EXPECT_EQ(recorder.heard, expected);
    EXPECT_TRUE(snapshot(*both.memory).empty());
    for (const auto& [name, content] : contents)
        EXPECT_EQ(contentOf(both.disk->path(name)), content) << name;
    std::uint64_t total = 0;
    for (const auto& [name, content] : contents)
        total += content.size();
    ASSERT_FALSE(recorder.totals.empty());
    EXPECT_TRUE(std::is_sorted(recorder.totals.begin(), recorder.totals.end()));
    EXPECT_EQ(recorder.totals.back(), total);
}

// Within one file system a move is done at once, also while copies wait; a move that
// uses the name of a waiting one waits for it, so a chain and a collision come out as
// they would one at a time.
TEST(MovePass, MovesThatShareANameWithAWaitingOneComeInOrder)
{
    TwoFileSystems both;
    if (!both.available())
        GTEST_SKIP() << "/dev/shm and the temporary folder are one file system";
    TestDir& memory = *both.memory;
    TestDir& disk = *both.disk;
    memory.file("a.jpg", "a");
    memory.file("b.jpg", "b");
    memory.file("c.jpg", "c");
    memory.file("d.jpg", "d");
    Recorder recorder;
    MovePass pass(recorder);

    pass.move(1, at(memory, "a.jpg"), at(disk, "x.jpg"));     // waits
    pass.move(2, at(memory, "c.jpg"), at(memory, "c2.jpg"));  // at once
    pass.move(3, at(memory, "gone.jpg"), at(disk, "g.jpg"));  // at once
    EXPECT_EQ(recorder.heard, (std::vector<Heard>{{2, MoveResult::Moved}, {3, MoveResult::SourceMissing}}));
    pass.move(4, at(memory, "b.jpg"), at(memory, "a.jpg"));   // takes a's old name: a goes first
    pass.move(5, at(memory, "d.jpg"), at(disk, "x.jpg"));     // onto a's new name: refused
    pass.flush();

    EXPECT_EQ(recorder.heard, (std::vector<Heard>{{2, MoveResult::Moved},
                                                  {3, MoveResult::SourceMissing},
                                                  {1, MoveResult::Moved},
                                                  {4, MoveResult::Moved},
                                                  {5, MoveResult::DestinationExists}}));
    EXPECT_EQ(snapshot(memory).size(), 3u);
    EXPECT_EQ(memory.read("a.jpg"), "b");
    EXPECT_EQ(memory.read("c2.jpg"), "c");
    EXPECT_EQ(memory.read("d.jpg"), "d");
    EXPECT_EQ(snapshot(disk).size(), 1u);
    EXPECT_EQ(disk.read("x.jpg"), "a");
}

// A pass ended at any step of its work (the process killed there) leaves every file
// complete at its source or complete at its destination, and never a part of a file
// under a file's name.
TEST(MovePass, AProcessKilledAtAnyStepLosesNoFile)
{
    TwoFileSystems both;
    if (!both.available())
        GTEST_SKIP() << "/dev/shm and the temporary folder are one file system";
    const std::vector<std::string> contents = {patterned(1536 << 10, 1), "small one", patterned(5000, 2),
                                               patterned(1100 << 10, 3), ""};
    bool finished = false;
    for (int killAt = 1; !finished; ++killAt) {
        SCOPED_TRACE("killed at step " + std::to_string(killAt));
        TestDir source("/dev/shm");
        TestDir destination;
        for (std::size_t i = 0; i < contents.size(); ++i)
            source.file(std::to_string(i), contents[i]);

        const pid_t child = fork();
        if (child == 0) {
            int steps = 0;
            platform::testing::setMoveFaultHook([&](MoveStep) {
                if (++steps == killAt)
                    raise(SIGKILL);
                return 0;
            });
            Recorder recorder;
            MovePass pass(recorder, MovePass::Limits{2, 1 << 30});
            for (std::size_t i = 0; i < contents.size(); ++i)
                pass.move(i, at(source, std::to_string(i)), at(destination, std::to_string(i)));
            pass.flush();
            _exit(recorder.heard.size() == contents.size() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        finished = WIFEXITED(status);
        if (finished) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }

        for (std::size_t i = 0; i < contents.size(); ++i) {
            const std::string name = std::to_string(i);
            const bool atSource = source.exists(name) && contentOf(source.path(name)) == contents[i];
            if (destination.exists(name)) {
                EXPECT_EQ(contentOf(destination.path(name)), contents[i]) << name;
            } else {
                EXPECT_TRUE(atSource) << name << " is lost";
            }
        }
        ASSERT_LT(killAt, 500) << "the pass never ended";
    }
}

} // namespace
