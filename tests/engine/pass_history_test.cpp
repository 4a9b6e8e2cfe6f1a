// The history of passes on a real folder: the passes that ended, newest first, with
// their flag once taken back, and an older pass taken back without the files that a
// later pass moved on.

#include "engine/JournaledRun.h"
#include "engine/PassHistory.h"

#include "TestDir.h"
#include "TreeContents.h"

#include <gtest/gtest.h>

namespace {

class Quiet final : public RenameObserver {
public:
    void moveFinished(std::size_t, platform::MoveResult) override {}
};

class HistoryScene {
public:
    explicit HistoryScene(const TreeFiles& before)
    {
        for (const auto& [name, content] : before)
            files.file(name, content);
    }

    // Renames each pair's first name to its second, as one pass.
    std::string Pass(const std::vector<std::pair<const char*, const char*>>& renames)
    {
        std::vector<ListRow> rows;
        for (const auto& [from, to] : renames)
            rows.push_back({"", from, "", to});
        const std::vector<PlannedMove> plan = BuildRenamePlan(rows, {files.path(), ""});
        Quiet quiet;
        const JournaledRunResult run =
            RunJournaledPlan(Folder(), PassKind::Rename, files.path(), plan, SourcesWithRawNames(plan), quiet);
        EXPECT_EQ(run.beginError, 0);
        return run.journal;
    }

    // Takes back the pass of journal as the window does, through an undo pass of its own.
    std::vector<CString> TakeBack(const std::string& journal)
    {
        PassTakeBack takeBack = TakeBackPass(Folder(), journal);
        if (takeBack.undo) {
            const UndoRecord::Back back = takeBack.undo->Record().MovesBack();
            EXPECT_TRUE(back.notThePassFiles.empty());
            Quiet quiet;
            const JournaledRunResult run =
                RunJournaledPlan(Folder(), PassKind::Undo, takeBack.undo->TargetDir(), back.moves, {}, quiet);
            EXPECT_EQ(run.beginError, 0);
            EXPECT_EQ(takeBack.undo->TakenBack({}), 0);
        }
        return takeBack.movedLater;
    }

    std::string Folder() const { return state.path() + "/fylora"; }
    CString Path(const char* name) const { return files.path() + "\\" + name; }

    TestDir files;
    TestDir state;
};

TEST(PassHistory, ListsTheKeptPassesNewestFirstWithTheirTakenBackFlag)
{
    HistoryScene scene(TreeFiles{{"a.jpg", "A"}, {"x.jpg", "X"}});
    const std::string first = scene.Pass({{"a.jpg", "b.jpg"}, {"x.jpg", "y.jpg"}});
    const std::string second = scene.Pass({{"b.jpg", "c.jpg"}});
    EXPECT_TRUE(scene.TakeBack(second).empty());

    const std::vector<PassSummary> history = PassHistory(scene.Folder());
    // The undo is no pass of the history: it shows as the flag of the pass it took back.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].journal, second);
    EXPECT_EQ(history[0].files, 1u);
    EXPECT_TRUE(history[0].takenBack);
    EXPECT_EQ(history[1].journal, first);
    EXPECT_EQ(history[1].files, 2u);
    EXPECT_FALSE(history[1].takenBack);
    EXPECT_EQ(history[1].targetDir, scene.files.path());
    EXPECT_GT(history[1].time, 0);
    EXPECT_LE(history[1].time, history[0].time);
    EXPECT_EQ(Files(scene.files.path()), (TreeFiles{{"b.jpg", "A"}, {"y.jpg", "X"}}));
}

TEST(PassHistory, KeepsTheLastTwentyPasses)
{
    HistoryScene scene(TreeFiles{{"n0.jpg", "N"}});
    std::vector<std::string> journals;
    for (int pass = 0; pass < 22; ++pass) {
        const std::string from = "n" + std::to_string(pass) + ".jpg";
        const std::string to = "n" + std::to_string(pass + 1) + ".jpg";
        journals.push_back(scene.Pass({{from.c_str(), to.c_str()}}));
    }
    const std::vector<PassSummary> history = PassHistory(scene.Folder());
    ASSERT_EQ(history.size(), 20u);
    EXPECT_EQ(history.front().journal, journals.back());
    EXPECT_EQ(history.back().journal, journals[2]);
}

// Pass 1 renames a to b and x to y, pass 2 b to c: pass 1 goes back without the file
// at c, which is named; the file at y goes back.
TEST(PassHistory, AnOlderPassGoesBackWithoutTheFilesALaterPassMoved)
{
    HistoryScene scene(TreeFiles{{"a.jpg", "A"}, {"x.jpg", "X"}});
    const std::string first = scene.Pass({{"a.jpg", "b.jpg"}, {"x.jpg", "y.jpg"}});
    scene.Pass({{"b.jpg", "c.jpg"}});

    EXPECT_EQ(scene.TakeBack(first), std::vector<CString>{scene.Path("b.jpg")});
    EXPECT_EQ(Files(scene.files.path()), (TreeFiles{{"c.jpg", "A"}, {"x.jpg", "X"}}));
    EXPECT_TRUE(PassHistory(scene.Folder())[1].takenBack);
    EXPECT_FALSE(TakeBackPass(scene.Folder(), first).undo);
}

// A pass that shares no file with a later one goes back whole.
TEST(PassHistory, AnOlderPassWithNoFileMovedLaterGoesBackWhole)
{
    HistoryScene scene(TreeFiles{{"a.jpg", "A"}, {"x.jpg", "X"}, {"p.jpg", "P"}});
    const std::string first = scene.Pass({{"a.jpg", "b.jpg"}, {"x.jpg", "y.jpg"}});
    scene.Pass({{"p.jpg", "q.jpg"}});

    EXPECT_TRUE(scene.TakeBack(first).empty());
    EXPECT_EQ(Files(scene.files.path()), (TreeFiles{{"a.jpg", "A"}, {"q.jpg", "P"}, {"x.jpg", "X"}}));
    EXPECT_TRUE(PassHistory(scene.Folder())[1].takenBack);
}

// Once the later pass was taken back, its file is the older pass's again.
TEST(PassHistory, AFileALaterUndoBroughtBackGoesBackToo)
{
    HistoryScene scene(TreeFiles{{"a.jpg", "A"}, {"x.jpg", "X"}});
    const std::string first = scene.Pass({{"a.jpg", "b.jpg"}, {"x.jpg", "y.jpg"}});
    const std::string second = scene.Pass({{"b.jpg", "c.jpg"}});
    EXPECT_TRUE(scene.TakeBack(second).empty());

    EXPECT_TRUE(scene.TakeBack(first).empty());
    EXPECT_EQ(Files(scene.files.path()), (TreeFiles{{"a.jpg", "A"}, {"x.jpg", "X"}}));
}

// A file changed after the pass is left where it is, as by 元に戻す.
TEST(PassHistory, AChangedFileStaysWhereItIs)
{
    HistoryScene scene(TreeFiles{{"a.jpg", "A"}, {"x.jpg", "X"}});
    const std::string first = scene.Pass({{"a.jpg", "b.jpg"}, {"x.jpg", "y.jpg"}});
    scene.files.file("y.jpg", "changed");
    PassTakeBack takeBack = TakeBackPass(scene.Folder(), first);
    ASSERT_TRUE(takeBack.undo);
    EXPECT_EQ(takeBack.undo->Record().MovesBack().notThePassFiles, std::vector<CString>{scene.Path("y.jpg")});
}

} // namespace
