// The undo of a pass on real folder trees: every file goes back to the name it had,
// through the same waiting order as the pass, and a file that cannot go back is
// reported and stays whole where it is.

#include "engine/UndoRecord.h"

#include "SessionRuns.h"

#include "TestDir.h"
#include "TreeContents.h"

#include "platform/movefaults.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <functional>
#include <map>

namespace {

using platform::MoveResult;

// What a front end hears of a run, and a stop it asks for after so many outcomes.
class Heard final : public SessionObserver {
public:
    void moved(std::size_t index, const PlannedMove&) override { results[index] = MoveResult::Moved; }
    void moveFailed(std::size_t index, const PlannedMove&, MoveResult result, bool) override
    {
        results[index] = result;
    }
    bool stopRequested() override { return stopAfter >= 0 && int(results.size()) >= stopAfter; }

    std::map<std::size_t, MoveResult> results;
    int stopAfter = -1;
};

ListRow Row(const char* name, const char* converted)
{
    return {"", name, "", converted};
}

// A chain, a swap, a ring of three and a plain rename in one pass.
const TreeFiles kBefore = {{"a", "A"}, {"b", "B"}, {"p", "P"}, {"q", "Q"}, {"x", "X"}, {"y", "Y"}, {"z", "Z"}};
const std::vector<ListRow> kRows = {Row("a", "b"), Row("b", "c"), Row("p", "q"), Row("q", "p"),
                                    Row("x", "y"), Row("y", "z"), Row("z", "x")};

// The files of kBefore in a folder of their own, the plan of kRows over them, and its
// undo record.
class UndoScene {
public:
    UndoScene()
    {
        for (const auto& [name, content] : kBefore)
            dir.file(name, content);
        plan = BuildRenamePlan(kRows, {dir.path(), ""});
    }

    // Runs the pass, stopped after stopAfter files when it is not negative.
    void Pass(int stopAfter = -1)
    {
        // The session's own notes of a pass fill the record.
        Heard heard;
        heard.stopAfter = stopAfter;
        const std::vector<bool> rawSources(plan.size(), false);
        runs::PassNotes notes(plan, heard, undo, rawSources);
        RunRenamePlan(plan, notes);
        undo.Seal();
    }

    // Runs the undo and counts its outcomes; the files it leaves alone go to
    // notThePassFiles.
    std::map<MoveResult, int> RunUndo()
    {
        const UndoRecord::Back back = undo.MovesBack();
        notThePassFiles = back.notThePassFiles;
        Heard heard;
        runs::UndoNotes notes(back.moves, heard);
        RunRenamePlan(back.moves, notes);
        std::map<MoveResult, int> counts;
        for (const auto& [index, result] : heard.results)
            ++counts[result];
        return counts;
    }

    CString Path(const char* name) const { return dir.path() + "\\" + name; }

    TestDir dir;
    std::vector<PlannedMove> plan;
    UndoRecord undo;
    std::vector<CString> notThePassFiles;
};

class Undo : public testing::Test, protected UndoScene {};

TEST_F(Undo, TakesAFullPassBack)
{
    Pass();
    ASSERT_EQ(Files(dir.path()),
              (TreeFiles{{"b", "A"}, {"c", "B"}, {"q", "P"}, {"p", "Q"}, {"y", "X"}, {"z", "Y"}, {"x", "Z"}}));
    ASSERT_EQ(undo.Size(), 7u);

    EXPECT_EQ(RunUndo(), (std::map<MoveResult, int>{{MoveResult::Moved, 7}}));
    EXPECT_EQ(Files(dir.path()), kBefore);
}

// Moves to another file system finish in batches and are heard late; the record
// still takes every file back, also through the swap and the ring.
TEST_F(Undo, TakesBackCopiesToAnotherFileSystem)
{
    platform::testing::setMoveFaultHook(
        [](platform::testing::MoveStep step) { return step == platform::testing::MoveStep::Rename ? EXDEV : 0; });
    Pass();
    const TreeFiles afterPass = Files(dir.path());
    const auto counts = RunUndo();
    platform::testing::setMoveFaultHook({});

    EXPECT_EQ(afterPass,
              (TreeFiles{{"b", "A"}, {"c", "B"}, {"q", "P"}, {"p", "Q"}, {"y", "X"}, {"z", "Y"}, {"x", "Z"}}));
    EXPECT_EQ(counts, (std::map<MoveResult, int>{{MoveResult::Moved, 7}}));
    EXPECT_EQ(Files(dir.path()), kBefore);
}

TEST_F(Undo, TakesBackWhatAStoppedPassMoved)
{
    // The chain and the swap; a ring is never left half done.
    Pass(3);
    ASSERT_EQ(undo.Size(), 4u);
    ASSERT_NE(Files(dir.path()), kBefore);

    RunUndo();

    EXPECT_EQ(Files(dir.path()), kBefore);
}

// A file removed meanwhile is reported, and the file it swapped names with still
// goes back.
TEST_F(Undo, FileRemovedMeanwhile)
{
    Pass();
    std::filesystem::remove(dir.path("q")); // p's file

    EXPECT_EQ(RunUndo(), (std::map<MoveResult, int>{{MoveResult::Moved, 6}, {MoveResult::SourceMissing, 1}}));
    EXPECT_EQ(Files(dir.path()), (TreeFiles{{"a", "A"}, {"b", "B"}, {"q", "Q"}, {"x", "X"}, {"y", "Y"}, {"z", "Z"}}));
    EXPECT_TRUE(notThePassFiles.empty());
}

// Only the very file the pass left is moved back: one written, touched or given
// other permissions since, or another program's file that took its name after that
// program moved the pass's file away, stays where it is and is named. The rest goes
// back; b's file stays at c since the file at b stays.
TEST(UndoOfChangedFiles, LeavesAFileThatIsNotTheOneThePassLeft)
{
    struct Case {
        const char* label;
        std::function<void(TestDir&)> meanwhile;
        TreeFiles after;
    };
    const TreeFiles untouched = {{"c", "B"}, {"p", "P"}, {"q", "Q"}, {"x", "X"}, {"y", "Y"}, {"z", "Z"}};
    auto with = [&](TreeFiles files, const TreeFiles& more) {
        files.insert(more.begin(), more.end());
        return files;
    };
    const Case cases[] = {
        {"written", [](TestDir& d) { d.file("b", "A changed"); }, with(untouched, {{"b", "A changed"}})},
        {"touched", [](TestDir& d) { d.setLastWrite("b", 1'000'000'000); }, with(untouched, {{"b", "A"}})},
        {"made read-only",
         [](TestDir& d) { std::filesystem::permissions(d.path("b"), std::filesystem::perms::owner_read); },
         with(untouched, {{"b", "A"}})},
        {"moved away and replaced",
         [](TestDir& d) {
             std::filesystem::rename(d.path("b"), d.path("elsewhere"));
             d.file("b", "other program");
         },
         with(untouched, {{"b", "other program"}, {"elsewhere", "A"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UndoScene scene;
        scene.Pass();
        c.meanwhile(scene.dir);

        EXPECT_EQ(scene.RunUndo(),
                  (std::map<MoveResult, int>{{MoveResult::Moved, 5}, {MoveResult::DestinationExists, 1}}));
        EXPECT_EQ(scene.notThePassFiles, std::vector<CString>{scene.Path("b")});
        EXPECT_EQ(Files(scene.dir.path()), c.after);
    }
}

TEST_F(Undo, NeverReplacesAFileThatTookAnOldName)
{
    Pass();
    dir.file("a", "newcomer");

    // a's file stays at b, and so b's file cannot go back from c either.
    EXPECT_EQ(RunUndo(), (std::map<MoveResult, int>{{MoveResult::Moved, 5}, {MoveResult::DestinationExists, 2}}));
    EXPECT_EQ(Files(dir.path()), (TreeFiles{{"a", "newcomer"}, {"b", "A"}, {"c", "B"}, {"p", "P"}, {"q", "Q"},
                                            {"x", "X"}, {"y", "Y"}, {"z", "Z"}}));
}

// The record of a large pass costs well under 100 bytes per moved file, as the
// allocator counts what stays in use once the record is sealed.
TEST(UndoRecordMemory, ScalesWithTheNamesOnly)
{
    const std::size_t inUseBefore = mallinfo2().uordblks;
    UndoRecord undo;
    constexpr int kFiles = 20'000;
    for (int i = 0; i < kFiles; ++i) {
        const CString folder = "/home/user/Photos\\\\2024\\Trip " + std::to_string(i / 500);
        const CString name = "IMG_20240113_" + std::to_string(100000 + i) + ".jpg";
        undo.Add(folder + "\\" + name, folder + "\\P_" + name, 0);
    }
    undo.Seal();

    EXPECT_LE(mallinfo2().uordblks - inUseBefore, std::size_t(kFiles) * 100);
    const std::vector<PlannedMove> back = undo.MovesBack().moves;
    ASSERT_EQ(back.size(), std::size_t(kFiles));
    EXPECT_EQ(back.front().source, "/home/user/Photos\\\\2024\\Trip 39\\P_IMG_20240113_119999.jpg");
    EXPECT_EQ(back.front().destination, "/home/user/Photos\\\\2024\\Trip 39\\IMG_20240113_119999.jpg");
}

} // namespace
