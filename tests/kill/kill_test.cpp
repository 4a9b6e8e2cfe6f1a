// Passes killed after every single system call, on real file systems: private tmpfs
// mounts, a FUSE disk without unnamed files, a FAT image where the kernel has FAT. A
// child process runs the pass under ptrace and is killed with SIGKILL when the chosen
// call has returned. After each kill every file must be whole at its old place, at
// its new place, or under a visible name beside its old place that says which file it
// is; a copy to another disk that was cut short may be left, under a name that says
// whose copy it is and that it is unfinished, and on a disk without no-replace renames
// the empty file that claimed a name the file had not reached yet. The pass's journal must name every file
// that is neither at its old place nor at its new one, and a kill before the journal
// holds the plan must find every file unmoved. Then the pass is recovered from its
// journal, finished after one kill and taken back after the next: every file must
// then be whole at its new place, or at its old one, and nothing else be left; the
// undo of a finished pass must then bring every file back.

#include "FuseDisk.h"
#include "MoveTestSupport.h"
#include "PassThroughFuse.h"

#include "engine/JournaledRun.h"
#include "engine/JournaledUndo.h"
#include "engine/PassRecovery.h"
#include "platform/codec.h"
#include "platform/diskrules.h"

#include <sched.h>
#include <sys/ptrace.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <vector>

namespace {

using namespace movetest;

// A file's place: which of the test's two disks, and its name there.
struct Place {
    int disk = 0;
    std::string name;
    bool operator==(const Place&) const = default;
};

Place OnA(const char* name)
{
    return {0, name};
}

Place OnB(const char* name)
{
    return {1, name};
}

struct Move {
    Place from;
    Place to;
};

struct KillCase {
    const char* what;
    std::vector<Move> moves;
    bool withoutUnnamedFiles = false; // the seam makes the disks refuse unnamed files
    bool onlyForward = false;         // its files cannot be moved back off their new disk
};

void PrintTo(const KillCase& c, std::ostream* out)
{
    *out << c.what;
}

enum class Ending { Killed, Finished };

// Runs the driver with args under ptrace and kills it once the calls-th system call
// after the pass began has returned; Finished when the pass ended before that.
Ending RunKilledAfter(const std::vector<std::string>& args, int calls)
{
    std::vector<char*> argv{const_cast<char*>(KILL_PASS_DRIVER)};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0); // stopped at the exec
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    // Until the pass begins the driver runs freely, its other signals delivered.
    ptrace(PTRACE_CONT, child, nullptr, nullptr);
    for (;;) {
        waitpid(child, &status, 0);
        if (!WIFSTOPPED(status))
            throw std::runtime_error("the driver ended before its pass began");
        if (WSTOPSIG(status) == SIGSTOP)
            break;
        ptrace(PTRACE_CONT, child, nullptr, WSTOPSIG(status));
    }
    // Each call stops the driver twice, on entry and on return.
    int returned = 0;
    bool inCall = false;
    int signal = 0;
    for (;;) {
        ptrace(PTRACE_SYSCALL, child, nullptr, signal);
        waitpid(child, &status, 0);
        if (WIFEXITED(status) || WIFSIGNALED(status))
            return Ending::Finished;
        signal = 0;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(status);
            continue;
        }
        inCall = !inCall;
        if (!inCall && ++returned == calls) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return Ending::Killed;
        }
    }
}

bool IsTemporaryOf(const std::string& entry, const std::string& name, const std::string& what)
{
    const std::string prefix = name + ".fylora-" + what + "-";
    return entry.size() > prefix.size() && entry.starts_with(prefix)
        && entry.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

// The hidden name a move to another disk gives its source for the moment before it
// removes it, once the copy is complete and named at the destination.
bool IsSetAsideName(const std::string& entry)
{
    return entry.starts_with(".fylora-") && entry.find_first_not_of("0123456789-", 8) == std::string::npos;
}

// Whether a file found under name was set aside by the pass of this journal.
bool IsSetAsideBy(const JournalContents& journal, const std::string& name)
{
    return IsSetAsideName(name) && name.starts_with(".fylora-" + std::to_string(journal.pid) + "-");
}

// Runs the case's pass on the two disks given, killed after its first system call,
// then after its second, and so on until a run ends by itself, and checks every
// file after each run.
class KilledPass {
public:
    KilledPass(const KillCase& c, std::vector<std::string> disks)
        : m_case(c)
        , m_disks(std::move(disks))
    {
        // The driver inherits the state folder its journal goes to.
        setenv("XDG_STATE_HOME", m_state.path().c_str(), 1);
        for (std::size_t i = 0; i < c.moves.size(); ++i)
            m_contents.push_back(patterned((300 << 10) + i * 1000, static_cast<unsigned>(i + 1)));
        if (c.withoutUnnamedFiles)
            m_args.push_back("--without-unnamed-files");
        for (const std::string& disk : m_disks) {
            const auto rules = platform::diskRulesOf(*platform::internalPath(disk));
            m_claimsNames.push_back(rules && !rules->noReplaceRenames);
        }
        for (const Move& move : c.moves) {
            m_args.push_back(Internal(move.from));
            m_args.push_back(Internal(move.to));
        }
    }

    // Answers the number of kill points.
    int KillAfterEveryCall()
    {
        for (int calls = 1;; ++calls) {
            Lay();
            const Ending ending = RunKilledAfter(m_args, calls);
            Check(ending == Ending::Finished, calls);
            if (ending == Ending::Finished || ::testing::Test::HasFailure())
                return calls;
            Recover(calls % 2 == 0, calls);
            if (::testing::Test::HasFailure())
                return calls;
        }
    }

private:
    std::string Native(const Place& place) const { return m_disks[place.disk] + "/" + place.name; }
    std::string Internal(const Place& place) const
    {
        return *platform::internalPath(m_disks[place.disk]) + "\\" + *codec::fromUtf8(place.name);
    }

    // Where a move's file may be whole: at its new place once the journal holds the
    // plan, and until the pass has ended also at its old place or parked beside it
    // under a name the journal gave before the file went there.
    bool MayBeWholeAt(std::size_t i, const Place& here, bool finished, const JournalContents* journal) const
    {
        const Move& move = m_case.moves[i];
        if (!journal)
            return here == move.from;
        if (here == move.to)
            return true;
        if (finished)
            return false;
        if (here == move.from)
            return true;
        return here.disk == move.from.disk && IsTemporaryOf(here.name, move.from.name, "swap")
            && std::count(journal->parked.begin(), journal->parked.end(), std::pair{std::uint32_t(i), Internal(here)});
    }

    // The pass's journal; none when it was killed before its plan was on the disk.
    std::optional<JournalContents> Journal() const
    {
        const std::vector<std::string> files = JournalFiles(m_state.path() + "/fylora");
        EXPECT_LE(files.size(), 1u);
        if (files.empty())
            return std::nullopt;
        auto journal = ReadJournal(files.front());
        EXPECT_TRUE(journal) << files.front() << " does not read";
        return journal;
    }

    // Whether a file may have claimed the name here with an empty file on its way
    // there: its new name, or a temporary name beside its old one.
    static bool IsClaimOf(const Move& move, const Place& here)
    {
        return here == move.to || (here.disk == move.from.disk && IsTemporaryOf(here.name, move.from.name, "swap"));
    }

    // Empties the disks and the state folder and writes every file afresh at its old
    // place.
    void Lay() const
    {
        fs::remove_all(m_state.path() + "/fylora");
        for (const std::string& disk : m_disks)
            for (const auto& entry : fs::directory_iterator(disk))
                fs::remove_all(entry.path());
        for (std::size_t i = 0; i < m_case.moves.size(); ++i)
            std::ofstream(Native(m_case.moves[i].from), std::ios::binary) << m_contents[i];
    }

    void Check(bool finished, int calls) const
    {
        const auto read = Journal();
        const JournalContents* journal = read ? &*read : nullptr;
        std::set<std::size_t> found;
        std::vector<std::string> strays;
        for (int disk = 0; disk < int(m_disks.size()); ++disk) {
            for (const auto& entry : fs::directory_iterator(m_disks[disk])) {
                const std::string name = entry.path().filename().string();
                const std::string content = contentOf(entry.path());
                bool accounted = false;
                for (std::size_t i = 0; i < m_case.moves.size(); ++i) {
                    const Move& move = m_case.moves[i];
                    const bool whole = content == m_contents[i];
                    if (whole && MayBeWholeAt(i, {disk, name}, finished, journal)) {
                        found.insert(i);
                        accounted = true;
                    } else if (!finished && disk == move.to.disk && IsTemporaryOf(name, move.to.name, "part")
                               && m_contents[i].starts_with(content)) {
                        accounted = true;
                    } else if (!finished && content.empty() && m_claimsNames[disk] && IsClaimOf(move, {disk, name})) {
                        accounted = true; // the new name claimed, the file not renamed over it yet
                    } else if (!finished && whole && journal && disk == move.from.disk
                               && move.from.disk != move.to.disk && IsSetAsideBy(*journal, name)) {
                        accounted = true; // a second copy: the file is whole at its new place too
                    }
                }
                if (!accounted)
                    strays.push_back(std::to_string(disk) + ":" + name + " (" + std::to_string(content.size())
                                     + " bytes)");
            }
        }
        const std::string when =
            finished ? "after the whole pass" : "killed after system call " + std::to_string(calls);
        EXPECT_TRUE(strays.empty()) << when << ": left " << ::testing::PrintToString(strays);
        if (finished) {
            EXPECT_TRUE(journal && journal->complete) << "the journal of the whole pass is not complete";
        }
        for (std::size_t i = 0; i < m_case.moves.size(); ++i)
            EXPECT_TRUE(found.count(i)) << when << ": " << m_case.moves[i].from.name
                                        << " is nowhere a person would find it";
    }

    // Finishes the killed pass, or takes it back, as the next start offers; a pass
    // killed before its plan was on the disk moved nothing and needs neither, and one
    // whose journal is complete has every file at its new place.
    void Recover(bool takeBack, int calls) const
    {
        takeBack = takeBack && !m_case.onlyForward;
        const std::string folder = m_state.path() + "/fylora";
        if (JournalFiles(folder).empty())
            takeBack = true;
        else if (const auto pass = UnfinishedPass::Find(folder)) {
            EXPECT_TRUE(pass->DropSecondCopies(takeBack).empty()) << "second copies kept";
            const std::vector<PlannedMove> moves = takeBack ? pass->TakingBackMoves() : pass->FinishingMoves();
            Quiet quiet;
            const JournaledRunResult run = RunJournaledPlan(folder, PassKind::Recovery, "",
                                                            moves, {}, quiet);
            EXPECT_EQ(run.beginError, 0);
            EXPECT_EQ(pass->Settled(takeBack), 0);
        } else {
            takeBack = false;
        }
        const std::string after = " after the kill after system call " + std::to_string(calls);
        ExpectOnlyAt(takeBack, (takeBack ? "taken back" : "finished") + after);
        if (takeBack || m_case.onlyForward)
            return;
        // The undo of the finished pass takes back all of it, what the killed process
        // moved too.
        auto undo = JournaledUndo::Last(folder);
        ASSERT_TRUE(undo) << "nothing to undo" << after;
        const UndoRecord::Back back = undo->Record().MovesBack();
        EXPECT_TRUE(back.notThePassFiles.empty());
        Quiet quiet;
        EXPECT_EQ(RunJournaledPlan(folder, PassKind::Undo, "", back.moves, {}, quiet).beginError, 0);
        ExpectOnlyAt(true, "undone" + after);
    }

    // Every file whole at its old place (or its new one) and nothing else on the disks.
    void ExpectOnlyAt(bool oldPlaces, const std::string& when) const
    {
        std::map<std::string, std::string> expected;
        for (std::size_t i = 0; i < m_case.moves.size(); ++i) {
            const Place& place = oldPlaces ? m_case.moves[i].from : m_case.moves[i].to;
            expected[std::to_string(place.disk) + ":" + place.name] = m_contents[i];
        }
        std::map<std::string, std::string> found;
        for (int disk = 0; disk < int(m_disks.size()); ++disk)
            for (const auto& entry : fs::directory_iterator(m_disks[disk]))
                found[std::to_string(disk) + ":" + entry.path().filename().string()] = contentOf(entry.path());
        EXPECT_TRUE(found == expected) << when << ": found " << ::testing::PrintToString(Names(found));
    }

    static std::vector<std::string> Names(const std::map<std::string, std::string>& files)
    {
        std::vector<std::string> names;
        for (const auto& [name, content] : files)
            names.push_back(name + " (" + std::to_string(content.size()) + " bytes)");
        return names;
    }

    class Quiet final : public RenameObserver {
    public:
        void moveFinished(std::size_t, platform::MoveResult) override {}
    };

    const KillCase& m_case;
    const TestDir m_state;
    std::vector<std::string> m_disks;
    std::vector<bool> m_claimsNames; // by disk: it has no no-replace renames
    std::vector<std::string> m_contents; // by move
    std::vector<std::string> m_args;
};

// Two private tmpfs mounts, as two disks.
class KillOnTmpfs : public ::testing::TestWithParam<KillCase> {};

TEST_P(KillOnTmpfs, EveryFileIsFoundWholeAfterEachKill)
{
    if (const std::string why = makeMountsPrivate(); !why.empty())
        GTEST_SKIP() << why;
    ScopedMount a("tmpfs", "size=16m");
    ScopedMount b("tmpfs", "size=16m");
    if (!a.mounted() || !b.mounted())
        GTEST_SKIP() << "tmpfs cannot be mounted here: " << std::strerror(errno);

    const int points = KilledPass(GetParam(), {a.dir().path(), b.dir().path()}).KillAfterEveryCall();
    std::cout << GetParam().what << ": killed at " << points - 1 << " points\n";
}

INSTANTIATE_TEST_SUITE_P(
    Passes, KillOnTmpfs,
    ::testing::Values(KillCase{"a swap", {{OnA("x.jpg"), OnA("y.jpg")}, {OnA("y.jpg"), OnA("x.jpg")}}},
                      // ソ and 表 end in the byte of "\" in CP932.
                      KillCase{"a swap of Japanese names",
                               {{OnA("ソ.jpg"), OnA("表.jpg")}, {OnA("表.jpg"), OnA("ソ.jpg")}}},
                      KillCase{"a ring of three",
                               {{OnA("p.jpg"), OnA("q.jpg")},
                                {OnA("q.jpg"), OnA("r.jpg")},
                                {OnA("r.jpg"), OnA("p.jpg")}}},
                      KillCase{"a swap across the disks", {{OnA("x.jpg"), OnB("y.jpg")}, {OnB("y.jpg"), OnA("x.jpg")}}},
                      KillCase{"a chain beside a swap",
                               {{OnA("a.jpg"), OnA("b.jpg")},
                                {OnA("b.jpg"), OnA("c.jpg")},
                                {OnA("p.jpg"), OnA("q.jpg")},
                                {OnA("q.jpg"), OnA("p.jpg")}}},
                      KillCase{"a chain onto the other disk", {{OnA("a.jpg"), OnB("b.jpg")}, {OnB("b.jpg"), OnB("c.jpg")}}},
                      KillCase{"moves to a disk without unnamed files",
                               {{OnA("x.jpg"), OnB("x.jpg")}, {OnA("y.jpg"), OnB("y.jpg")}},
                               true},
                      KillCase{"a swap across disks without unnamed files",
                               {{OnA("x.jpg"), OnB("y.jpg")}, {OnB("y.jpg"), OnA("x.jpg")}},
                               true}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// Moves to and from a disk that has no unnamed files for real, without the seam.
const KillCase kWithAPlainDisk[] = {
    {"moves to a plain disk and back",
     {{OnA("x.jpg"), OnB("x.jpg")}, {OnB("y.jpg"), OnA("y.jpg")}, {OnA("z.jpg"), OnB("w.jpg")}}},
    {"a swap with a plain disk", {{OnA("x.jpg"), OnB("y.jpg")}, {OnB("y.jpg"), OnA("x.jpg")}}},
    {"a swap on a plain disk", {{OnB("x.jpg"), OnB("y.jpg")}, {OnB("y.jpg"), OnB("x.jpg")}}},
};

// The FAT driver gives a file the time of its rename, so a move off that disk finds
// its source changed when it sets it aside and, rightly, leaves it where it is; the
// whole pass is then not what the cases expect. Only moves onto the disk and on it,
// and a killed pass is finished, never taken back or undone.
const KillCase kOntoFat[] = {
    {"moves to a FAT disk", {{OnA("x.jpg"), OnB("x.jpg")}, {OnA("z.jpg"), OnB("w.jpg")}}, false, true},
    {"a swap on a FAT disk", {{OnB("x.jpg"), OnB("y.jpg")}, {OnB("y.jpg"), OnB("x.jpg")}}, false, true},
};

// Kills each of those passes after each of its calls, with b a plain disk.
void KillWithAPlainDisk(const std::string& a, const std::string& b, std::span<const KillCase> cases)
{
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int points = KilledPass(c, {a, b}).KillAfterEveryCall();
        std::cout << c.what << ": killed at " << points - 1 << " points\n";
    }
}

TEST(KillOnFat, EveryFileIsFoundWholeAfterEachKill)
{
    if (const std::string why = makeMountsPrivate(); !why.empty())
        GTEST_SKIP() << why;
    ScopedMount a("tmpfs", "size=16m");
    if (!a.mounted())
        GTEST_SKIP() << "tmpfs cannot be mounted here: " << std::strerror(errno);
    const FuseDisk fat(DiskFormat::Fat32);
    if (!fat.mounted())
        GTEST_SKIP() << fat.whyNot();

    KillWithAPlainDisk(a.dir().path(), fat.path(), kOntoFat);
}

TEST(KillOnFuse, EveryFileIsFoundWholeAfterEachKill)
{
    if (const std::string why = makeMountsPrivate(); !why.empty())
        GTEST_SKIP() << why;
    ScopedMount a("tmpfs", "size=16m");
    ScopedMount backing("tmpfs", "size=16m");
    if (!a.mounted() || !backing.mounted())
        GTEST_SKIP() << "tmpfs cannot be mounted here: " << std::strerror(errno);
    const TestDir mountPoint;
    const PassThroughFuse fuse(mountPoint.path(), backing.dir().path());
    if (!fuse.why().empty())
        GTEST_SKIP() << "no FUSE disk: " << fuse.why();
    const int unnamed = open(mountPoint.path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_LT(unnamed, 0) << "the FUSE disk offers unnamed files";
    ASSERT_EQ(errno, EOPNOTSUPP);

    KillWithAPlainDisk(a.dir().path(), mountPoint.path(), kWithAPlainDisk);
}

} // namespace
