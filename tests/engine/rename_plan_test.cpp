// The rename plan on real folder trees: which rows move, in which order, why the
// others do not, and that no file is ever replaced or lost on the way, also when
// every move has to copy the file to another file system.

#include "engine/RenamePlan.h"

#include "../platform/MoveTestSupport.h"
#include "FuseDisk.h"
#include "TestDir.h"
#include "TreeContents.h"

#include "platform/movefaults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ostream>
#include <vector>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <optional>
#include <thread>
#include <unistd.h>

namespace {

using platform::MoveResult;
using platform::testing::MoveStep;

// Hears a run: each row's outcome, in the order they arrive.
class Outcomes final : public RenameObserver {
public:
    explicit Outcomes(std::span<const PlannedMove> plan) : m_plan(plan) {}

    void moveFinished(std::size_t index, MoveResult result) override
    {
        EXPECT_FALSE(byRow.count(m_plan[index].row)) << "row " << m_plan[index].row << " reported twice";
        byRow[m_plan[index].row] = result;
        order.push_back(m_plan[index].row);
    }
    void leftUnderTemporary(std::size_t index, const CString& temporary) override
    {
        temporaries[m_plan[index].row] = temporary;
    }
    bool stopRequested() override { return stopAfter >= 0 && int(order.size()) >= stopAfter; }

    std::map<std::uint32_t, MoveResult> byRow;
    std::vector<std::uint32_t> order;
    std::map<std::uint32_t, CString> temporaries;
    int stopAfter = -1;

private:
    std::span<const PlannedMove> m_plan;
};

// Removes the fault hook however a test ends.
struct FaultHook {
    explicit FaultHook(platform::testing::MoveFaultHook hook) { platform::testing::setMoveFaultHook(std::move(hook)); }
    ~FaultHook() { platform::testing::setMoveFaultHook({}); }
};

// Row texts as the converted list leaves them: current folder and name, output
// folder and converted name.
ListRow Row(const char* folder, const char* name, const char* converted)
{
    return {folder, name, folder, converted};
}

// The same for a file the walk found under its raw Shift-JIS name.
ListRow RawRow(const char* folder, const char* name, const char* converted)
{
    ListRow row = Row(folder, name, converted);
    row.form = platform::NameForm::Raw;
    return row;
}

const auto Moved = MoveResult::Moved;
const auto Exists = MoveResult::DestinationExists;

struct PlanCase {
    const char* what;
    TreeFiles before;
    std::vector<ListRow> rows;
    std::map<std::uint32_t, MoveResult> outcomes; // by row; unchanged rows are not reported
    TreeFiles after;
};

void PrintTo(const PlanCase& c, std::ostream* out)
{
    *out << c.what;
}

// Every case runs on one file system and again with every move made as a copy to
// another one, which is what a move to another disk does.
class PlanRuns : public testing::TestWithParam<std::tuple<PlanCase, bool>> {};

TEST_P(PlanRuns, MovesWhatCanMoveAndLeavesTheRestWhereItWas)
{
    const auto& [c, asCopies] = GetParam();
    TestDir dir;
    for (const auto& [name, content] : c.before)
        dir.file(name, content);
    const FaultHook copies([asCopies = asCopies](MoveStep step) { return asCopies && step == MoveStep::Rename ? EXDEV : 0; });

    const std::vector<PlannedMove> plan = BuildRenamePlan(c.rows, {dir.path(), ""});
    Outcomes outcomes(plan);
    EXPECT_FALSE(RunRenamePlan(plan, outcomes));

    EXPECT_EQ(outcomes.byRow, c.outcomes);
    EXPECT_TRUE(outcomes.temporaries.empty());
    EXPECT_EQ(Files(dir.path()), c.after);
}

std::string Times(int count, const std::string& text)
{
    std::string all;
    for (int i = 0; i < count; ++i)
        all += text;
    return all;
}

// 84 times 写 and three letters: 255 bytes of UTF-8, the longest a name can be.
const std::string kLongestOne = Times(84, "\x8E\xCA") + "one";
const std::string kLongestTwo = Times(84, "\x8E\xCA") + "two";
const std::string kLongestOneOnDisk = Times(84, "\xE5\x86\x99") + "one";
const std::string kLongestTwoOnDisk = Times(84, "\xE5\x86\x99") + "two";

const PlanCase kPlanCases[] = {
    {"two rows with one destination: the first wins",
     {{"a", "A"}, {"b", "B"}},
     {Row("", "a", "x"), Row("", "b", "x")},
     {{0, Moved}, {1, Exists}},
     {{"x", "A"}, {"b", "B"}}},
    {"the first of two rows with one destination fails, so the second moves",
     {{"b", "B"}},
     {Row("", "gone", "x"), Row("", "b", "x")},
     {{0, MoveResult::SourceMissing}, {1, Moved}},
     {{"x", "B"}}},
    {"a destination that exists and is not in the list",
     {{"a", "A"}, {"e", "E"}},
     {Row("", "a", "e")},
     {{0, Exists}},
     {{"a", "A"}, {"e", "E"}}},
    {"a chain listed in the order that used to fail",
     {{"a", "A"}, {"b", "B"}},
     {Row("", "a", "b"), Row("", "b", "c")},
     {{0, Moved}, {1, Moved}},
     {{"b", "A"}, {"c", "B"}}},
    {"a chain whose far end is blocked fails as a whole",
     {{"a", "A"}, {"b", "B"}, {"c", "C"}},
     {Row("", "a", "b"), Row("", "b", "c")},
     {{0, Exists}, {1, Exists}},
     {{"a", "A"}, {"b", "B"}, {"c", "C"}}},
    {"a chain across folders, freed by a row further down",
     {{"s/a", "A"}, {"s/b", "B"}, {"t/c", "C"}},
     {Row("\\s", "a", "b"), Row("\\s", "b", "c"), Row("\\t", "c", "d")},
     {{0, Moved}, {1, Moved}, {2, Moved}},
     {{"s/b", "A"}, {"s/c", "B"}, {"t/d", "C"}}},
    {"two files swap their names",
     {{"a", "A"}, {"b", "B"}},
     {Row("", "a", "b"), Row("", "b", "a")},
     {{0, Moved}, {1, Moved}},
     {{"a", "B"}, {"b", "A"}}},
    {"two files swap names of the longest length",
     {{kLongestOneOnDisk, "1"}, {kLongestTwoOnDisk, "2"}},
     {{"", kLongestOne, "", kLongestTwo}, {"", kLongestTwo, "", kLongestOne}},
     {{0, Moved}, {1, Moved}},
     {{kLongestOneOnDisk, "2"}, {kLongestTwoOnDisk, "1"}}},
    {"three files pass their names round",
     {{"a", "A"}, {"b", "B"}, {"c", "C"}, {"keep", "K"}},
     {Row("", "c", "a"), Row("", "keep", "keep"), Row("", "a", "b"), Row("", "b", "c")},
     {{0, Moved}, {2, Moved}, {3, Moved}},
     {{"a", "C"}, {"b", "A"}, {"c", "B"}, {"keep", "K"}}},
    {"a row waits for a row that wins a name another row claimed first",
     {{"b", "B"}, {"c", "C"}},
     {Row("", "missing", "x"), Row("", "b", "x"), Row("", "c", "b")},
     {{0, MoveResult::SourceMissing}, {1, Moved}, {2, Moved}},
     {{"x", "B"}, {"b", "C"}}},
    {"waits that come round through a later claim of a name fail without a temporary name",
     {{"a", "A"}, {"b", "B"}, {"x", "X"}},
     {Row("", "a", "x"), Row("", "b", "x"), Row("", "x", "b")},
     {{0, Exists}, {1, Exists}, {2, Exists}},
     {{"a", "A"}, {"b", "B"}, {"x", "X"}}},
    // ～ is 0x8160 in CP932, U+FF5E by the Windows mapping and U+301C by the JIS one;
    // the folder holds both, and the list shows the first.
    {"a swap into a name the folder also holds in the other form is not started",
     {{"\xEF\xBD\x9E.jpg", "W"}, {"\xE3\x80\x9C.jpg", "J"}, {"c.jpg", "C"}},
     {Row("", "\x81\x60.jpg", "c.jpg"), Row("", "c.jpg", "\x81\x60.jpg")},
     {{0, Exists}, {1, Exists}},
     {{"\xEF\xBD\x9E.jpg", "W"}, {"\xE3\x80\x9C.jpg", "J"}, {"c.jpg", "C"}}},
    {"a swap beside a row that collides with one of its names",
     {{"a", "A"}, {"b", "B"}, {"z", "Z"}},
     {Row("", "a", "b"), Row("", "b", "a"), Row("", "z", "a")},
     {{0, Moved}, {1, Moved}, {2, Exists}},
     {{"a", "B"}, {"b", "A"}, {"z", "Z"}}},
    {"names that are no single file name are refused",
     {{"a", "A"}, {"b", "B"}, {"c", "C"}, {"d", "D"}, {"e", "E"}},
     {Row("", "a", ".."), Row("", "b", "s\\b"), Row("", "c", ""), Row("", "d", "e\x01"), Row("", "e", "e*")},
     {{0, MoveResult::InvalidName}, {1, MoveResult::SeparatorInName}, {2, MoveResult::InvalidName},
      {3, MoveResult::UnlistableCharacter}, {4, MoveResult::UnlistableCharacter}},
     {{"a", "A"}, {"b", "B"}, {"c", "C"}, {"d", "D"}, {"e", "E"}}},
    // テ is 0x83 0x65 in raw Shift-JIS and E3 83 86 in UTF-8.
    {"a raw name with no rule on is rewritten in UTF-8, where it is",
     {{"\x83\x65.jpg", "R"}, {"a", "A"}},
     {RawRow("", "\x83\x65.jpg", "\x83\x65.jpg"), Row("", "a", "a")},
     {{0, Moved}},
     {{"\xE3\x83\x86.jpg", "R"}, {"a", "A"}}},
    {"a new name the folder holds as a raw name is taken",
     {{"\x83\x65.jpg", "R"}, {"a", "A"}},
     {Row("", "a", "\x83\x65.jpg")},
     {{0, Exists}},
     {{"\x83\x65.jpg", "R"}, {"a", "A"}}},
    {"a missing folder and a vanished file",
     {{"a", "A"}},
     {{"", "a", "\\nofolder", "a"}, Row("", "gone", "x")},
     {{0, MoveResult::FolderMissing}, {1, MoveResult::SourceMissing}},
     {{"a", "A"}}},
};

INSTANTIATE_TEST_SUITE_P(Plans, PlanRuns, testing::Combine(testing::ValuesIn(kPlanCases), testing::Bool()));

// A file whose destination is freed by another row moves only after that row (here c
// is taken, so both fail, the far end first); a ring's first member takes its
// destination last.
TEST(RenamePlan, WaitingMovesRunAfterTheMoveTheyWaitFor)
{
    TestDir dir;
    for (const char* name : {"a", "b", "c", "x", "y"})
        dir.file(name, name);
    const std::vector<ListRow> rows = {Row("", "a", "b"), Row("", "b", "c"), Row("", "x", "y"), Row("", "y", "x")};
    const std::vector<PlannedMove> plan = BuildRenamePlan(rows, {dir.path(), ""});
    Outcomes outcomes(plan);

    RunRenamePlan(plan, outcomes);

    EXPECT_EQ(outcomes.order, (std::vector<std::uint32_t>{1, 0, 3, 2}));
}

struct RingFault {
    const char* what;
    std::vector<int> failingRenames; // the renames (counted from 1) that fail with EACCES
    std::map<std::uint32_t, MoveResult> outcomes;
    TreeFiles after;
    bool leftUnderTemporary;
};

void PrintTo(const RingFault& c, std::ostream* out)
{
    *out << c.what;
}

class RingFaults : public testing::TestWithParam<RingFault> {};

// A ring of three: a to a temporary name (rename 1), c to a (2), b to c (3), the
// temporary name to b (4). A step that fails takes the ring back, newest first.
TEST_P(RingFaults, EachFileGoesBackWhereItsNameIsFree)
{
    const RingFault& c = GetParam();
    TestDir dir;
    for (const char* name : {"a", "b", "c"})
        dir.file(name, name);
    int renames = 0;
    const FaultHook faults([&](MoveStep step) {
        if (step != MoveStep::Rename)
            return 0;
        ++renames;
        return std::find(c.failingRenames.begin(), c.failingRenames.end(), renames) != c.failingRenames.end() ? EACCES : 0;
    });
    const std::vector<ListRow> rows = {Row("", "a", "b"), Row("", "b", "c"), Row("", "c", "a")};
    const std::vector<PlannedMove> plan = BuildRenamePlan(rows, {dir.path(), ""});
    Outcomes outcomes(plan);

    RunRenamePlan(plan, outcomes);

    EXPECT_EQ(outcomes.byRow, c.outcomes);
    TreeFiles after = Files(dir.path());
    if (c.leftUnderTemporary) {
        ASSERT_EQ(outcomes.temporaries.size(), 1u);
        const CString& temporary = outcomes.temporaries.at(0);
        const std::string name = temporary.substr(temporary.rfind('\\') + 1);
        // Visible beside a's place, and saying which file it is.
        EXPECT_TRUE(name.starts_with("a.fylora-swap-")) << name;
        ASSERT_EQ(after.count(name), 1u) << temporary;
        EXPECT_EQ(after[name], "a");
        after.erase(name);
    } else {
        EXPECT_TRUE(outcomes.temporaries.empty());
    }
    EXPECT_EQ(after, c.after);
}

const auto Refused = MoveResult::PermissionDenied;

INSTANTIATE_TEST_SUITE_P(
    Steps, RingFaults,
    testing::Values(
        RingFault{"the temporary name cannot be taken",
                  {1},
                  {{0, Refused}, {1, Exists}, {2, Exists}},
                  {{"a", "a"}, {"b", "b"}, {"c", "c"}},
                  false},
        RingFault{"the first member's step fails",
                  {2},
                  {{0, Refused}, {1, Exists}, {2, Refused}},
                  {{"a", "a"}, {"b", "b"}, {"c", "c"}},
                  false},
        RingFault{"a middle step fails and the moved member goes back",
                  {3},
                  {{0, Refused}, {1, Refused}, {2, Refused}},
                  {{"a", "a"}, {"b", "b"}, {"c", "c"}},
                  false},
        RingFault{"the last step fails and every member goes back",
                  {4},
                  {{0, Refused}, {1, Refused}, {2, Refused}},
                  {{"a", "a"}, {"b", "b"}, {"c", "c"}},
                  false},
        // Renames 5 and 6 take b and c back; 7, a's way back, fails too.
        RingFault{"the first member cannot come back and stays under its temporary name",
                  {4, 7},
                  {{0, Refused}, {1, Refused}, {2, Refused}},
                  {{"b", "b"}, {"c", "c"}},
                  true},
        // c cannot go back to its name (rename 4), so it keeps its converted name a,
        // and a stays under its temporary name.
        RingFault{"a member that cannot go back keeps its converted name",
                  {3, 4, 5},
                  {{0, Refused}, {1, Refused}, {2, Moved}},
                  {{"a", "c"}, {"b", "b"}},
                  true}));

struct WayBack {
    const char* what;
    const char* name; // CP932
    TreeFiles before;
    const char* twinMeanwhile; // made by another program as the last step fails, if given
    TreeFiles after;
};

void PrintTo(const WayBack& c, std::ostream* out)
{
    *out << c.what;
}

class WaysBack : public testing::TestWithParam<WayBack> {};

// A swap of b.jpg and another name whose last step fails (rename 3, the temporary
// name to that name): each file goes back to the very name it had.
TEST_P(WaysBack, EachFileGetsBackTheBytesOfItsName)
{
    const WayBack& c = GetParam();
    TestDir dir;
    for (const auto& [name, content] : c.before)
        dir.file(name, content);
    int renames = 0;
    const FaultHook faults([&](MoveStep step) {
        if (step != MoveStep::Rename || ++renames != 3)
            return 0;
        if (c.twinMeanwhile)
            dir.file(c.twinMeanwhile, "other");
        return EACCES;
    });
    const std::vector<ListRow> rows = {Row("", "b.jpg", c.name), Row("", c.name, "b.jpg")};
    const std::vector<PlannedMove> plan = BuildRenamePlan(rows, {dir.path(), ""});
    Outcomes outcomes(plan);

    RunRenamePlan(plan, outcomes);

    EXPECT_EQ(outcomes.byRow, (std::map<std::uint32_t, MoveResult>{{0, Refused}, {1, Refused}}));
    EXPECT_TRUE(outcomes.temporaries.empty());
    EXPECT_EQ(Files(dir.path()), c.after);
}

// ～ is 0x8160 in CP932, written U+301C by the JIS mapping and U+FF5E by the Windows
// one; テ is 0x8365, which as a raw name is those bytes on disk.
INSTANTIATE_TEST_SUITE_P(
    Forms, WaysBack,
    testing::Values(WayBack{"a name in the JIS form comes back in that form",
                            "\x81\x60" "a.jpg",
                            {{"b.jpg", "B"}, {"\xE3\x80\x9C" "a.jpg", "J"}},
                            nullptr,
                            {{"b.jpg", "B"}, {"\xE3\x80\x9C" "a.jpg", "J"}}},
                    WayBack{"a raw name comes back raw",
                            "\x83\x65.jpg",
                            {{"b.jpg", "B"}, {"\x83\x65.jpg", "R"}},
                            nullptr,
                            {{"b.jpg", "B"}, {"\x83\x65.jpg", "R"}}},
                    WayBack{"a twin made meanwhile does not keep a file from its own name",
                            "\x81\x60" "a.jpg",
                            {{"b.jpg", "B"}, {"\xEF\xBD\x9E" "a.jpg", "W"}},
                            "\xE3\x80\x9C" "a.jpg",
                            {{"b.jpg", "B"}, {"\xEF\xBD\x9E" "a.jpg", "W"}, {"\xE3\x80\x9C" "a.jpg", "other"}}}));

// The same waits where every move is a real copy between two file systems: the
// target folder on the disk, its subfolder m a link to a folder in memory. A row
// waits for a row that wins a name another row claimed first (and for its copy to
// finish), and a swap into a name that m also holds in the other form is not started.
TEST(RenamePlan, WaitsHoldAcrossTwoFileSystems)
{
    movetest::TwoFileSystems places;
    if (!places.available())
        GTEST_SKIP() << "/dev/shm is missing or on the same file system as the temporary folder";
    TestDir& dir = *places.disk;
    TestDir& memory = *places.memory;
    dir.link(memory.path(), "m");
    dir.file("c.jpg", "C");
    dir.file("k.jpg", "K");
    memory.file("b.jpg", "B");
    memory.file("\xEF\xBD\x9E" "a.jpg", "W");
    memory.file("\xE3\x80\x9C" "a.jpg", "J");
    const std::vector<ListRow> rows = {Row("", "missing.jpg", "x.jpg"),
                                       {"\\m", "b.jpg", "", "x.jpg"},
                                       {"", "c.jpg", "\\m", "b.jpg"},
                                       {"\\m", "\x81\x60" "a.jpg", "", "k.jpg"},
                                       {"", "k.jpg", "\\m", "\x81\x60" "a.jpg"}};
    const std::vector<PlannedMove> plan = BuildRenamePlan(rows, {dir.path(), ""});
    Outcomes outcomes(plan);

    RunRenamePlan(plan, outcomes);

    EXPECT_EQ(outcomes.byRow, (std::map<std::uint32_t, MoveResult>{
                                  {0, MoveResult::SourceMissing}, {1, Moved}, {2, Moved}, {3, Exists}, {4, Exists}}));
    EXPECT_TRUE(outcomes.temporaries.empty());
    EXPECT_EQ(Files(dir.path()), (TreeFiles{{"k.jpg", "K"}, {"x.jpg", "B"}}));
    EXPECT_EQ(Files(memory.path()),
              (TreeFiles{{"b.jpg", "C"}, {"\xEF\xBD\x9E" "a.jpg", "W"}, {"\xE3\x80\x9C" "a.jpg", "J"}}));
}

// A stop ends the run after the file in hand; the rows not reached are not reported
// and their files stay.
TEST(RenamePlan, StopEndsTheRunAfterTheFileInHand)
{
    TestDir dir;
    for (const char* name : {"a", "b", "c"})
        dir.file(name, name);
    const std::vector<ListRow> rows = {Row("", "a", "A"), Row("", "b", "B"), Row("", "c", "C")};
    const std::vector<PlannedMove> plan = BuildRenamePlan(rows, {dir.path(), ""});
    Outcomes outcomes(plan);
    outcomes.stopAfter = 1;

    EXPECT_TRUE(RunRenamePlan(plan, outcomes));

    EXPECT_EQ(outcomes.byRow, (std::map<std::uint32_t, MoveResult>{{0, Moved}}));
    EXPECT_EQ(Files(dir.path()), (TreeFiles{{"A", "a"}, {"b", "b"}, {"c", "c"}}));
}

// Unchanged rows, and rows the conversion left as they were, are not in the plan; with
// an output folder every other row goes straight into it.
TEST(RenamePlan, PlanHoldsTheRowsThatChange)
{
    const std::vector<ListRow> rows = {Row("", "same", "same"), Row("\\s", "a", "b"), {"\\s", "c", "\\s", "c"}};
    const std::vector<PlannedMove> inPlace = BuildRenamePlan(rows, {"T", ""});
    ASSERT_EQ(inPlace.size(), 1u);
    EXPECT_EQ(inPlace[0].row, 1u);
    EXPECT_EQ(inPlace[0].source, "T\\\\s\\a");
    EXPECT_EQ(inPlace[0].destination, "T\\\\s\\b");

    const std::vector<PlannedMove> out = BuildRenamePlan(rows, {"T", "O"});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].destination, "O\\b");
}

} // namespace

namespace {

// Where the pass of a race runs: within the temporary folder's disk, into an output
// folder on another disk, or within an exFAT disk, which has neither no-replace
// renames nor hard links, so that every new name there is claimed before the rename.
enum class RaceDisk { One, IntoAnother, ExFat };

std::string RaceDiskName(RaceDisk disk)
{
    return disk == RaceDisk::One ? "OneDisk" : disk == RaceDisk::IntoAnother ? "IntoAnotherDisk" : "ExFat";
}

// A second program creates files under the names the pass is about to take while the
// pass runs: on one file system (a chain listed so that every move waits for the
// next, and swaps that go through a temporary name), and into an output folder on
// another file system (batched copies). Its files are created exclusively. Whatever
// the race decides, every file must be there once afterwards with its own content:
// the racer's under their names, each row's at its destination if it moved and at its
// source if not, and nothing else.
class PlanUnderRace : public testing::TestWithParam<RaceDisk> {};

TEST_P(PlanUnderRace, NoFileIsLostOrReplaced)
{
    const bool toOtherDisk = GetParam() == RaceDisk::IntoAnother;
    if (toOtherDisk && access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no /dev/shm";
    std::optional<FuseDisk> card;
    if (GetParam() == RaceDisk::ExFat) {
        card.emplace(DiskFormat::ExFat);
        if (!card->mounted())
            GTEST_SKIP() << card->whyNot();
    }
    TestDir dir(card ? card->path() : std::filesystem::temp_directory_path().string());
    std::optional<TestDir> out;
    if (toOtherDisk)
        out.emplace("/dev/shm");
    const std::string destinationRoot = toOtherDisk ? out->path() : dir.path();

    constexpr int kFiles = 400;
    const auto name = [](const char* stem, int i) { return stem + std::to_string(i) + ".jpg"; };
    std::vector<ListRow> rows;
    std::vector<std::string> sources, destinations;
    for (int i = 0; i < kFiles; ++i) {
        dir.file(name("f", i), "content " + std::to_string(i));
        // The first half a chain f0 -> f1 -> ... -> f199 -> f400, the second half swaps.
        const int target = i < kFiles / 2 ? (i + 1 == kFiles / 2 ? kFiles : i + 1) : (i % 2 == 0 ? i + 1 : i - 1);
        const std::string converted = toOtherDisk ? name("g", i) : name("f", target);
        rows.push_back(Row("", name("f", i).c_str(), converted.c_str()));
        sources.push_back(dir.path(name("f", i)));
        destinations.push_back(destinationRoot + "/" + converted);
    }
    const std::vector<PlannedMove> plan = BuildRenamePlan(rows, {dir.path(), toOtherDisk ? out->path() : ""});

    // The racer starts with the pass's first step and spreads its attempts over it.
    std::atomic<bool> started{false}, running{true};
    const FaultHook onFirstStep([&](MoveStep) {
        started = true;
        return 0;
    });
    std::vector<std::string> created;
    std::thread racer([&] {
        while (!started && running)
            std::this_thread::yield();
        for (int round = 0; running && round < 4000; ++round) {
            std::this_thread::sleep_for(std::chrono::microseconds(10));
            const std::string path = destinations[std::size_t(round * 37 % kFiles)];
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0)
                continue;
            const std::string content = "racer " + path;
            const bool written = write(fd, content.data(), content.size()) == ssize_t(content.size());
            close(fd);
            if (written)
                created.push_back(path);
        }
    });
    Outcomes outcomes(plan);
    RunRenamePlan(plan, outcomes);
    running = false;
    racer.join();

    TreeFiles contents;
    for (const std::string& root : {dir.path(), destinationRoot}) {
        for (const auto& [relative, content] : Files(root))
            contents[root + "/" + relative] = content;
        if (!toOtherDisk)
            break;
    }
    // Each row's file where its outcome says: at its destination if it moved, under
    // the temporary name if a swap whose both names the racer took kept it there (and
    // said so), else at its source; and the racer's files where it made them. No two
    // of them may claim one name.
    TreeFiles expected;
    for (const auto& [row, result] : outcomes.byRow) {
        std::string at = result == MoveResult::Moved ? destinations[row] : sources[row];
        if (const auto temporary = outcomes.temporaries.find(row); temporary != outcomes.temporaries.end()) {
            at = temporary->second;
            std::replace(at.begin(), at.end(), '\\', '/');
        }
        EXPECT_TRUE(expected.emplace(at, "content " + std::to_string(row)).second) << at;
    }
    for (const std::string& path : created)
        EXPECT_TRUE(expected.emplace(path, "racer " + path).second) << path;
    EXPECT_EQ(outcomes.byRow.size(), std::size_t(kFiles));
    // Compared name by name, so that a failure says which file went where.
    for (const auto& [path, content] : expected)
        EXPECT_EQ(contents.count(path) ? contents.at(path) : "(missing)", content) << path;
    for (const auto& [path, content] : contents)
        EXPECT_TRUE(expected.count(path)) << "unexpected " << path << ": " << content;
}

INSTANTIATE_TEST_SUITE_P(Disks, PlanUnderRace, testing::Values(RaceDisk::One, RaceDisk::IntoAnother, RaceDisk::ExFat),
                         [](const auto& info) { return RaceDiskName(info.param); });

} // namespace
