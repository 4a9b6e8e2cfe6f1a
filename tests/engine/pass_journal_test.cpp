// The journal of a pass on real folders: what a pass writes reads back as its plan and
// its outcomes, a journal that does not read is set aside and never used, a journal
// that cannot be written keeps every file where it is, and old journals are pruned.

#include "engine/JournaledRun.h"
#include "engine/JournaledUndo.h"
#include "engine/PassRecovery.h"

#include "platform/fileidentity.h"

#include "FuseDisk.h"
#include "MoveTestSupport.h"
#include "TestDir.h"
#include "TreeContents.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include <sys/stat.h>

namespace {

using platform::MoveResult;

class Outcomes final : public RenameObserver {
public:
    void moveFinished(std::size_t index, MoveResult result) override { results.emplace_back(index, result); }
    std::vector<std::pair<std::size_t, MoveResult>> results;
};

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

ListRow Row(const char* name, const char* converted)
{
    return {"", name, "", converted};
}

// A swap (a ring through a temporary name) and a plain rename into a subfolder's
// name, with the journals in a state folder of their own.
class JournaledScene {
public:
    JournaledScene()
    {
        for (const auto& [name, content] : kBefore)
            files.file(name, content);
        plan = BuildRenamePlan(kRows, {files.path(), ""});
    }

    JournaledRunResult Pass()
    {
        return RunJournaledPlan(Folder(), PassKind::Rename, files.path(), plan, SourcesWithRawNames(plan), outcomes);
    }
    std::string Folder() const { return state.path() + "/fylora"; }

    static inline const TreeFiles kBefore = {{"a.jpg", "A"}, {"b.jpg", "B"}, {"c.jpg", "C"}};
    static inline const TreeFiles kAfter = {{"a.jpg", "B"}, {"b.jpg", "A"}, {"d.jpg", "C"}};
    static inline const std::vector<ListRow> kRows = {Row("a.jpg", "b.jpg"), Row("b.jpg", "a.jpg"),
                                                      Row("c.jpg", "d.jpg")};
    TestDir files;
    TestDir state;
    std::vector<PlannedMove> plan;
    Outcomes outcomes;
};

TEST(PassJournal, ReadsBackAsThePlanAndItsOutcomes)
{
    JournaledScene scene;
    const JournaledRunResult run = scene.Pass();
    ASSERT_EQ(run.beginError, 0);
    ASSERT_EQ(run.recordError, 0);
    EXPECT_EQ(Files(scene.files.path()), JournaledScene::kAfter);
    EXPECT_EQ(movetest::statOf(run.journal).st_mode & 07777, 0600u);
    EXPECT_EQ(movetest::statOf(scene.Folder()).st_mode & 07777, 0700u);

    const auto journal = ReadJournal(run.journal);
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->kind, PassKind::Rename);
    EXPECT_EQ(journal->pid, getpid());
    EXPECT_EQ(journal->targetDir, scene.files.path());
    ASSERT_EQ(journal->moves.size(), scene.plan.size());
    for (std::size_t i = 0; i < scene.plan.size(); ++i) {
        EXPECT_EQ(journal->moves[i].source, scene.plan[i].source);
        EXPECT_EQ(journal->moves[i].destination, scene.plan[i].destination);
    }
    // The swap parked one file under a temporary name beside its source first.
    ASSERT_EQ(journal->parked.size(), 1u);
    EXPECT_TRUE(journal->parked[0].second.starts_with(scene.plan[journal->parked[0].first].source + ".fylora-swap-"));
    // Every file moved, in the order the observer heard it.
    ASSERT_EQ(journal->outcomes.size(), scene.outcomes.results.size());
    for (std::size_t n = 0; n < journal->outcomes.size(); ++n)
        EXPECT_EQ(journal->outcomes[n].move, scene.outcomes.results[n].first);
    EXPECT_TRUE(journal->complete);
    EXPECT_FALSE(journal->undone);
    // Each file costs its names and a few dozen bytes beside them.
    std::size_t names = 0;
    for (const auto& row : JournaledScene::kRows)
        names += row.at(1).size() + row.at(3).size();
    EXPECT_LE(ReadText(run.journal).size(), 200 + scene.files.path().size() * 2 + names + 100 * scene.plan.size());
}

// The undo read back from the journal takes the pass back as the one kept in memory
// does, and once it has run nothing is left to take back.
TEST(PassJournal, UndoReadBackTakesThePassBackOnce)
{
    JournaledScene scene;
    ASSERT_EQ(scene.Pass().beginError, 0);

    auto undo = JournaledUndo::Last(scene.Folder());
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->TargetDir(), scene.files.path());
    const UndoRecord::Back back = undo->Record().MovesBack();
    EXPECT_TRUE(back.notThePassFiles.empty());
    Outcomes outcomes;
    RunRenamePlan(back.moves, outcomes);
    EXPECT_EQ(Files(scene.files.path()), JournaledScene::kBefore);
    ASSERT_EQ(undo->TakenBack({}), 0);
    EXPECT_FALSE(JournaledUndo::Last(scene.Folder()));
}

// A stopped undo notes what it took back; the record read back holds only the rest.
TEST(PassJournal, UndoReadBackAfterAStoppedUndoHoldsWhatIsLeft)
{
    JournaledScene scene;
    ASSERT_EQ(scene.Pass().beginError, 0);
    auto undo = JournaledUndo::Last(scene.Folder());
    ASSERT_TRUE(undo);
    ASSERT_EQ(undo->Record().Size(), 3u);
    // Entries 0 and 2 not reached.
    ASSERT_EQ(undo->TakenBack({0, 2}), 0);
    const auto again = JournaledUndo::Last(scene.Folder());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Record().Size(), 2u);
}

struct Damage {
    const char* what;
    const char* find; // the first occurrence is replaced
    const char* replace;
    bool reads;
};

void PrintTo(const Damage& d, std::ostream* out)
{
    *out << d.what;
}

class DamagedJournal : public testing::TestWithParam<Damage> {};

// Each journal is checked as a whole: one record that does not read makes the file
// damaged. Only a last line cut short, as a crash leaves it, is no record.
TEST_P(DamagedJournal, IsSetAsideAndNeverUsed)
{
    const Damage& damage = GetParam();
    JournaledScene scene;
    const JournaledRunResult run = scene.Pass();
    ASSERT_EQ(run.beginError, 0);
    std::string text = ReadText(run.journal);
    const std::size_t at = text.find(damage.find);
    ASSERT_NE(at, std::string::npos) << damage.find;
    text.replace(at, std::string_view(damage.find).size(), damage.replace);
    WriteText(run.journal, text);

    EXPECT_EQ(bool(ReadJournal(run.journal)), damage.reads);
    const auto setAside = SetAsideDamagedJournals(scene.Folder());
    if (damage.reads) {
        EXPECT_TRUE(setAside.empty());
        return;
    }
    ASSERT_EQ(setAside.size(), 1u);
    EXPECT_EQ(setAside[0].first, run.journal);
    EXPECT_EQ(setAside[0].second, run.journal + ".damaged");
    EXPECT_EQ(ReadText(setAside[0].second), text);
    EXPECT_FALSE(JournaledUndo::Last(scene.Folder()));
    EXPECT_TRUE(JournalFiles(scene.Folder()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Records, DamagedJournal,
    testing::Values(Damage{"a last line cut short", "complete\n", "compl", true},
                    Damage{"another format", "fylora-journal\t1", "fylora-journal\t2", false},
                    Damage{"a move out of order", "move\t1\t", "move\t7\t", false},
                    Damage{"a folder that was never named", "move\t0\t0\t0", "move\t0\t5\t0", false},
                    Damage{"a raw mark that is no flag", "\t0\ta.jpg", "\t2\ta.jpg", false},
                    Damage{"a plan shorter than its count", "move\t2\t", "xmove\t2\t", false},
                    Damage{"an outcome of no planned move", "done\t2\t", "done\t9\t", false},
                    Damage{"a fingerprint that is no number", "done\t2\t", "done\t2\tzz", false},
                    Damage{"an unknown record", "complete\n", "finished\n", false},
                    Damage{"a line break inside a name", "a.jpg\tb.jpg", "a.jpg\tb\n.jpg", false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(PassJournal, OldCompletePassesArePrunedBeyondTheHistory)
{
    TestDir state;
    const std::string folder = state.path() + "/fylora";
    Outcomes outcomes;
    // The oldest pass did not end: it stays until it is settled.
    ASSERT_EQ(RunJournaledPlan(folder, PassKind::Rename, "", {}, {}, outcomes).beginError, 0);
    const std::string unfinished = JournalFiles(folder).front();
    std::string text = ReadText(unfinished);
    text.erase(text.rfind("complete\n"));
    WriteText(unfinished, text);
    for (int pass = 0; pass < 22; ++pass)
        ASSERT_EQ(RunJournaledPlan(folder, PassKind::Rename, "", {}, {}, outcomes).beginError, 0);

    const std::vector<std::string> kept = JournalFiles(folder);
    ASSERT_EQ(kept.size(), 21u);
    EXPECT_EQ(kept.front(), unfinished);
}

// A plan cut short while it was written moved no file: it goes once its process is
// gone, and stays while that process may still finish it.
TEST(PassJournal, PlansCutShortGoOnceTheirProcessHasEnded)
{
    TestDir state;
    const std::string folder = state.folder("fylora");
    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    waitpid(ended, nullptr, 0);
    const std::string abandoned = folder + "/pass-00000000000000000001-" + std::to_string(ended) + ".journal.tmp";
    const std::string running = folder + "/pass-00000000000000000002-" + std::to_string(getpid()) + ".journal.tmp";
    WriteText(abandoned, "fylora-journal\t1\n");
    WriteText(running, "fylora-journal\t1\n");

    PruneJournals(folder);
    EXPECT_FALSE(std::filesystem::exists(abandoned));
    EXPECT_TRUE(std::filesystem::exists(running));
}

// A journal that cannot be written stops the pass before any file moves.
TEST(PassJournal, AJournalThatCannotBeWrittenMovesNothing)
{
    if (const std::string why = movetest::makeMountsPrivate(); !why.empty())
        GTEST_SKIP() << why;
    movetest::ScopedMount full("tmpfs", "size=1m");
    movetest::ScopedMount readOnly("tmpfs", "size=1m");
    if (!full.mounted() || !readOnly.mounted())
        GTEST_SKIP() << "tmpfs cannot be mounted here: " << std::strerror(errno);
    ASSERT_EQ(mount(nullptr, readOnly.dir().path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    // Fill the disk to its last block.
    {
        std::ofstream filler(full.dir().path() + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size()))
            ;
    }

    JournaledScene scene;
    const struct {
        const char* what;
        std::string folder;
        int error;
    } cases[] = {{"a full disk", full.dir().path() + "/fylora", ENOSPC},
                 {"a read-only disk", readOnly.dir().path() + "/fylora", EROFS}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const JournaledRunResult run = RunJournaledPlan(c.folder, PassKind::Rename, scene.files.path(), scene.plan,
                                                        SourcesWithRawNames(scene.plan), scene.outcomes);
        EXPECT_EQ(run.beginError, c.error);
        EXPECT_TRUE(scene.outcomes.results.empty());
        EXPECT_EQ(Files(scene.files.path()), JournaledScene::kBefore);
        EXPECT_TRUE(JournalFiles(c.folder).empty());
    }
}

TEST(PassJournal, AJournalFolderTheUserMayNotWriteMovesNothing)
{
    JournaledScene scene;
    chmod(scene.files.path().c_str(), 0777);
    for (const auto& [name, content] : JournaledScene::kBefore)
        chmod(scene.files.path(name).c_str(), 0666);
    const std::string folder = scene.state.path() + "/fylora";
    mkdir(folder.c_str(), 0755); // root's
    const int code = movetest::runAsNobody([&] {
        Outcomes outcomes;
        const JournaledRunResult run = RunJournaledPlan(folder, PassKind::Rename, scene.files.path(), scene.plan,
                                                        SourcesWithRawNames(scene.plan), outcomes);
        return run.beginError == EACCES && outcomes.results.empty() ? 0 : 1;
    });
    if (code == 255)
        GTEST_SKIP() << "cannot run as nobody here";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Files(scene.files.path()), JournaledScene::kBefore);
}


// A tab or a line break in a path would cut its record: such a pass is not begun.
TEST(PassJournal, APathThatWouldCutItsRecordIsNotBegun)
{
    JournaledScene scene;
    std::vector<PlannedMove> plan = scene.plan;
    plan[2].destination = CString(scene.files.path()) + "\\d\tjpg";
    const JournaledRunResult run = RunJournaledPlan(scene.Folder(), PassKind::Rename, scene.files.path(), plan,
                                                    SourcesWithRawNames(plan), scene.outcomes);
    EXPECT_EQ(run.beginError, EINVAL);
    EXPECT_TRUE(scene.outcomes.results.empty());
    EXPECT_EQ(Files(scene.files.path()), JournaledScene::kBefore);
}

// On exFAT, which has no no-replace renames, a pass claims each new name with an
// empty file before the rename; a kill in between leaves that claim. The next start
// counts it with the unfinished copies and removes it, but an empty file that was
// under a new name before the pass began is the user's, and stays.
TEST(PassJournal, AClaimLeftByAKilledPassGoesAnEmptyFileFromBeforeItStays)
{
    FuseDisk card(DiskFormat::ExFat);
    if (!card.mounted())
        GTEST_SKIP() << card.whyNot();
    TestDir state;
    const std::string folder = state.path() + "/fylora";
    const TreeFiles before = {{"a.jpg", "A"}, {"b.jpg", ""}, {"c.jpg", "C"}};
    for (const auto& [name, content] : before)
        std::ofstream(card.path(name)) << content;
    const timespec anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, card.path("b.jpg").c_str(), anHourAgo, 0), 0);
    const CString root = *platform::internalPath(card.path());
    const std::vector<PlannedMove> plan = {{0, root + "\\a.jpg", root + "\\b.jpg"},
                                           {1, root + "\\c.jpg", root + "\\d.jpg"}};
    {
        PassJournal journal;
        ASSERT_EQ(journal.Begin(folder, PassKind::Rename, root, plan, {}), 0);
        ASSERT_EQ(mknod(card.path("d.jpg").c_str(), S_IFREG | 0600, 0), 0) << "the claim of the killed pass";
    }

    const auto pass = UnfinishedPass::Find(folder);
    ASSERT_TRUE(pass);
    EXPECT_EQ(pass->Leftovers(), 1u);
    EXPECT_TRUE(pass->DropSecondCopies(false).empty());
    EXPECT_EQ(Files(card.path()), before);
}

// A pass larger than the batches whose fingerprints are taken on other threads: every
// outcome reaches the observer once and in the order the run reports it (the same
// plan run bare on a twin tree), each file that moved right after the fingerprint of
// where it now is, and the journal notes the same fingerprints in the same order. The
// plan holds a move refused by a name already taken and, last, a swap. With journal
// writing off the observer hears the same.
class LargePass : public ::testing::TestWithParam<bool> {};

TEST_P(LargePass, HandsOnEveryOutcomeInOrderWithItsFingerprint)
{
    struct Heard final : RenameObserver {
        struct Event {
            std::size_t index;
            MoveResult result;
            std::optional<std::pair<std::size_t, std::uint64_t>> fingerprint;
        };
        void moveFinished(std::size_t index, MoveResult result) override
        {
            events.push_back({index, result, std::exchange(taken, std::nullopt)});
        }
        void fingerprintTaken(std::size_t index, std::uint64_t fingerprint) override { taken = {index, fingerprint}; }
        std::vector<Event> events;
        std::optional<std::pair<std::size_t, std::uint64_t>> taken;
    };
    constexpr int kFiles = 9000; // two batches and part of a third
    std::vector<ListRow> rows;
    auto makeTree = [&](TestDir& dir) {
        char name[32];
        for (int i = 0; i < kFiles; ++i) {
            std::snprintf(name, sizeof name, "f%05d.txt", i);
            dir.file(name, name);
        }
        dir.file("g04500.txt", "in the way");
        dir.file("s1.txt", "1");
        dir.file("s2.txt", "2");
    };
    for (int i = 0; i < kFiles; ++i) {
        char from[32], to[32];
        std::snprintf(from, sizeof from, "f%05d.txt", i);
        std::snprintf(to, sizeof to, "g%05d.txt", i);
        rows.push_back({"", from, "", to});
    }
    rows.push_back(Row("s1.txt", "s2.txt"));
    rows.push_back(Row("s2.txt", "s1.txt"));

    // In memory: the journal's end syncs the disk of the files, which a tree of this
    // size would keep busy for a while.
    TestDir bare("/dev/shm");
    makeTree(bare);
    const std::vector<PlannedMove> barePlan = BuildRenamePlan(rows, {bare.path(), ""});
    Outcomes expected;
    RunRenamePlan(barePlan, expected);

    TestDir files("/dev/shm");
    TestDir state("/dev/shm");
    makeTree(files);
    const std::vector<PlannedMove> plan = BuildRenamePlan(rows, {files.path(), ""});
    Heard heard;
    journal::testing::SetJournalWriting(GetParam());
    const JournaledRunResult run =
        RunJournaledPlan(state.path(), PassKind::Rename, files.path(), plan, SourcesWithRawNames(plan), heard);
    journal::testing::SetJournalWriting(true);
    ASSERT_EQ(run.beginError, 0);

    ASSERT_EQ(heard.events.size(), expected.results.size());
    platform::PathResolver paths;
    std::vector<std::pair<std::size_t, std::uint64_t>> moved;
    for (std::size_t k = 0; k < heard.events.size(); ++k) {
        const auto& event = heard.events[k];
        ASSERT_EQ(std::make_pair(event.index, event.result), expected.results[k]) << "outcome " << k;
        if (event.result != MoveResult::Moved) {
            EXPECT_FALSE(event.fingerprint) << "outcome " << k;
            continue;
        }
        ASSERT_TRUE(event.fingerprint) << "outcome " << k;
        EXPECT_EQ(event.fingerprint->first, event.index);
        EXPECT_EQ(event.fingerprint->second, platform::fileFingerprint(plan[event.index].destination, paths))
            << plan[event.index].destination;
        moved.push_back(*event.fingerprint);
    }
    EXPECT_EQ(moved.size(), std::size_t(kFiles + 1)); // all but the one refused
    if (!GetParam())
        return;
    const auto journal = ReadJournal(run.journal);
    ASSERT_TRUE(journal);
    std::vector<std::pair<std::size_t, std::uint64_t>> noted;
    for (const auto& outcome : journal->outcomes)
        noted.emplace_back(outcome.move, outcome.fingerprint);
    EXPECT_EQ(noted, moved);
}

INSTANTIATE_TEST_SUITE_P(JournalWriting, LargePass, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "On" : "Off"); });

} // namespace
