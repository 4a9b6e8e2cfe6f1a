// fylora-rename as a shell runs it: the real binary in a child process, on real
// folders, each file's content checked before and after.

#include "AsNobody.h"
#include "ChildProgram.h"
#include "TestDir.h"
#include "TreeContents.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Raw Shift-JIS ソ (its trail byte is a backslash), and 〜 as the JIS mapping spells
// it (U+301C), as an input method here types it.
const std::string kRawName = "\x83\x5c.jpg";
const std::string kJisName = "\xe3\x80\x9cx.jpg";
// が decomposed, as macOS writes it: か and the combining voiced mark.
const std::string kDecomposedName = "\xe3\x81\x8b\xe3\x82\x99.jpg";
const std::string kComposedName = "\xe3\x81\x8c.jpg";

class FyloraRename : public testing::Test {
protected:
    void SetUp() override { setenv("XDG_STATE_HOME", state.path().c_str(), 1); }

    ProgramResult Tool(const std::vector<std::string>& args) { return RunProgram(FYLORA_RENAME_PATH, args); }

    // The tsv lines of a plan or pass, as old name -> {new name, status}.
    static std::map<std::string, std::pair<std::string, std::string>> Lines(const std::string& tsv)
    {
        std::map<std::string, std::pair<std::string, std::string>> lines;
        std::istringstream in(tsv);
        for (std::string line; std::getline(in, line);) {
            const std::size_t first = line.find('\t');
            const std::size_t second = line.find('\t', first + 1);
            lines[line.substr(0, first)] = {line.substr(first + 1, second - first - 1), line.substr(second + 1)};
        }
        return lines;
    }

    bool NoJournal() const { return !std::filesystem::exists(state.path("fylora")) || std::filesystem::is_empty(state.path("fylora")); }

    TestDir state;
    TestDir tree;
};

// The tree the plans run on: files at the root and in a subfolder, a raw Shift-JIS
// name and one in the JIS spelling.
void FillTree(TestDir& tree)
{
    tree.file("a.jpg", "1");
    tree.file("b.jpg", "2");
    tree.file("Sub/c.jpg", "3");
    tree.file(kRawName, "4");
    tree.file(kJisName, "5");
}

TEST_F(FyloraRename, APlanChangesNothingAndPrintsEveryNameAsItIsOnDisk)
{
    FillTree(tree);
    const TreeFiles before = Files(tree.path());

    const ProgramResult plan = Tool({"--sequence", "--digits=2", "--format=tsv", tree.path()});

    EXPECT_EQ(plan.status, 0) << plan.err;
    EXPECT_EQ(plan.out, "a.jpg\t01 a.jpg\trenames\n"
                        "b.jpg\t02 b.jpg\trenames\n" +
                            kJisName + "\t03 " + kJisName + "\trenames\n" + // the new name keeps U+301C
                            kRawName + "\t04 \xe3\x82\xbd.jpg\trenames\n" + // written anew in UTF-8
                            "Sub/c.jpg\tSub/01 c.jpg\trenames\n");
    EXPECT_EQ(Files(tree.path()), before);
    EXPECT_TRUE(NoJournal());
}

TEST_F(FyloraRename, PrintsThePlanForPeopleAndForScripts)
{
    tree.file("a.jpg");
    tree.file(kDecomposedName);
    tree.file(kRawName);
    const std::string soUtf8 = "\xe3\x82\xbd.jpg";
    const std::vector<std::pair<std::string, std::string>> formats = {
        {"--format=text", "a.jpg  [unchanged]\n" + kDecomposedName + " -> " + kComposedName + "  [repairs-name]\n" +
                              kRawName + " -> " + soUtf8 + "  [repairs-name]\n"},
        {"--format=tsv", "a.jpg\ta.jpg\tunchanged\n" + kDecomposedName + "\t" + kComposedName + "\trepairs-name\n" +
                             kRawName + "\t" + soUtf8 + "\trepairs-name\n"},
        // JSON holds UTF-8 only, so the raw name is given as the text it reads as.
        {"--format=json", "[\n{\"old\":\"a.jpg\",\"new\":\"a.jpg\",\"status\":\"unchanged\",\"fails\":false},\n"
                          "{\"old\":\"" + kDecomposedName + "\",\"new\":\"" + kComposedName +
                              "\",\"status\":\"repairs-name\",\"fails\":false},\n"
                              "{\"old\":\"" + soUtf8 + "\",\"new\":\"" + soUtf8 +
                              "\",\"status\":\"repairs-name\",\"fails\":false}\n]\n"},
    };
    for (const auto& [format, expected] : formats) {
        const ProgramResult plan = Tool({format, tree.path()});
        EXPECT_EQ(plan.status, 0) << format;
        EXPECT_EQ(plan.out, expected) << format;
    }
}

TEST_F(FyloraRename, ApplyRenamesAndUndoPutsEveryNameBackByteForByte)
{
    FillTree(tree);
    const TreeFiles before = Files(tree.path());

    const ProgramResult pass = Tool({"--sequence", "--digits=2", "--apply", "--format=tsv", tree.path()});
    EXPECT_EQ(pass.status, 0) << pass.err;
    EXPECT_EQ(Lines(pass.out)["a.jpg"], std::make_pair(std::string("01 a.jpg"), std::string("renamed")));
    EXPECT_EQ(Files(tree.path()), (TreeFiles{{"01 a.jpg", "1"},
                                             {"02 b.jpg", "2"},
                                             {"03 " + kJisName, "5"},
                                             {"04 \xe3\x82\xbd.jpg", "4"},
                                             {"Sub/01 c.jpg", "3"}}));

    const ProgramResult history = Tool({"--history", "--format=tsv"});
    EXPECT_EQ(history.status, 0);
    EXPECT_NE(history.out.find("\t5\t-\t" + tree.path() + "\n"), std::string::npos) << history.out;

    const ProgramResult undo = Tool({"--undo"});
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_EQ(Files(tree.path()), before);
    // Nothing is left to take back.
    EXPECT_EQ(Tool({"--undo"}).status, 1);
}

// Every reason a row fails for, in the plan and in the pass: the plan touches
// nothing, the pass leaves each failing file where it was.
struct FailureCase {
    const char* what;
    std::vector<std::string> options; // "OUT" stands for the output folder
    std::map<std::string, std::string> statuses; // old name -> the plan's status
    TreeFiles after;                             // the tree and the output folder after --apply
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.what;
}

class FailureReasons : public FyloraRename, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailureReasons, AreSaidAndLeaveTheFilesWhereTheyWere)
{
    tree.file("a.jpg", "a");
    tree.file("b.jpg", "b");
    tree.file("One/x.jpg", "x1");
    tree.file("Two/x.jpg", "x2");
    TestDir out;
    out.file("a.jpg", "theirs");
    out.folder("b.jpg");
    std::vector<std::string> args;
    for (const std::string& option : GetParam().options)
        args.push_back(option == "OUT" ? "--output-folder=" + out.path() : option);
    args.insert(args.end(), {"--format=tsv", tree.path()});
    const TreeFiles before = Files(tree.path());

    const ProgramResult plan = Tool(args);
    EXPECT_EQ(plan.status, 1);
    std::map<std::string, std::string> statuses;
    for (const auto& [old, line] : Lines(plan.out))
        statuses[old] = line.second;
    EXPECT_EQ(statuses, GetParam().statuses);
    EXPECT_EQ(Files(tree.path()), before);

    args.insert(args.begin(), "--apply");
    const ProgramResult pass = Tool(args);
    EXPECT_EQ(pass.status, 1);
    TreeFiles after;
    for (const auto& [name, content] : Files(tree.path()))
        after["tree/" + name] = content;
    for (const auto& [name, content] : Files(out.path()))
        after["out/" + name] = content;
    EXPECT_EQ(after, GetParam().after);
}

const TreeFiles kUntouched = {{"tree/a.jpg", "a"},
                              {"tree/b.jpg", "b"},
                              {"tree/One/x.jpg", "x1"},
                              {"tree/Two/x.jpg", "x2"},
                              {"out/a.jpg", "theirs"}};

INSTANTIATE_TEST_SUITE_P(
    Cases, FailureReasons,
    testing::Values(
        FailureCase{"into an output folder",
                    {"--output=other", "OUT"},
                    {{"a.jpg", "file-exists"},
                     {"b.jpg", "folder-exists"},
                     {"One/x.jpg", "renames"},
                     {"Two/x.jpg", "same-name-as-earlier-row"}},
                    {{"tree/a.jpg", "a"}, {"tree/b.jpg", "b"}, {"tree/Two/x.jpg", "x2"}, {"out/a.jpg", "theirs"},
                     {"out/x.jpg", "x1"}}},
        FailureCase{"a prefix with a separator",
                    {"--prefix", "--prefix-mode=text", "--prefix-text=p/"},
                    {{"a.jpg", "separator-in-name"}, {"b.jpg", "separator-in-name"},
                     {"One/x.jpg", "separator-in-name"}, {"Two/x.jpg", "separator-in-name"}},
                    kUntouched},
        FailureCase{"a prefix too long for a name",
                    {"--prefix", "--prefix-mode=text", "--prefix-text=" + std::string(300, 'p')},
                    {{"a.jpg", "name-too-long"}, {"b.jpg", "name-too-long"}, {"One/x.jpg", "name-too-long"},
                     {"Two/x.jpg", "name-too-long"}},
                    kUntouched}));

TEST_F(FyloraRename, AMissingOutputFolderIsMadeOneLevelDeepAndNoDeeper)
{
    tree.file("a.jpg", "a");
    TestDir out;
    const ProgramResult deep = Tool({"--output=other", "--output-folder=" + out.path("x/y"), "--apply", tree.path()});
    EXPECT_EQ(deep.status, 1);
    EXPECT_NE(deep.out.find("[output-folder-missing]"), std::string::npos) << deep.out;
    EXPECT_TRUE(std::filesystem::is_empty(out.path()));

    const ProgramResult made = Tool({"--output=other", "--output-folder=" + out.path("x"), "--apply", tree.path()});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(Files(out.path()), (TreeFiles{{"x/a.jpg", "a"}}));
    EXPECT_EQ(Files(tree.path()), TreeFiles{});
}

// An output folder on another disk (/dev/shm beside the disk of the tree): the
// files go there as whole copies and leave the tree.
TEST_F(FyloraRename, MovesIntoAnOutputFolderOnAnotherDisk)
{
    if (!std::filesystem::is_directory("/dev/shm"))
        GTEST_SKIP() << "no /dev/shm here";
    tree.file("a.jpg", std::string(1 << 20, 'a'));
    tree.file("Sub/b.jpg", "b");
    TestDir out("/dev/shm");
    const ProgramResult pass =
        Tool({"--output=other", "--output-folder=" + out.path(), "--sequence", "--digits=1", "--apply", tree.path()});
    EXPECT_EQ(pass.status, 0) << pass.err;
    EXPECT_EQ(Files(out.path()), (TreeFiles{{"1 a.jpg", std::string(1 << 20, 'a')}, {"2 b.jpg", "b"}}));
    EXPECT_EQ(Files(tree.path()), TreeFiles{});
}

// Run by another user than the folder's owner: a folder it may read but not write
// keeps its files, each line says so, and a journal it cannot write stops the pass
// before any file moves.
TEST_F(FyloraRename, AnotherUsersFolderKeepsItsFilesAndSaysWhy)
{
    tree.file("a.jpg", "1");
    tree.file("b.jpg", "2");
    std::filesystem::permissions(tree.path(), std::filesystem::perms(0755));
    TestDir writableState;
    std::filesystem::permissions(writableState.path(), std::filesystem::perms(0777));
    const TreeFiles before = Files(tree.path());

    ProgramResult denied, noJournal;
    {
        AsNobody nobody;
        if (!nobody.active())
            GTEST_SKIP() << "another user needs root";
        noJournal = Tool({"--sequence", "--digits=1", "--apply", tree.path()});
        setenv("XDG_STATE_HOME", writableState.path().c_str(), 1);
        denied = Tool({"--sequence", "--digits=1", "--apply", "--format=tsv", tree.path()});
    }
    EXPECT_EQ(noJournal.status, 1);
    EXPECT_NE(noJournal.err.find("fylora-rename: the journal cannot be written, nothing was renamed: "), std::string::npos)
        << noJournal.err;
    EXPECT_EQ(noJournal.out, "");
    EXPECT_EQ(denied.status, 1) << denied.err;
    EXPECT_EQ(denied.out, "a.jpg\t1 a.jpg\tpermission-denied\nb.jpg\t2 b.jpg\tpermission-denied\n");
    EXPECT_EQ(Files(tree.path()), before);
}

// A bad command line gets one line per problem, naming it, exit status 2, and
// touches nothing: no file, no journal.
TEST_F(FyloraRename, BadUsageNamesEveryProblemAndTouchesNothing)
{
    FillTree(tree);
    const TreeFiles before = Files(tree.path());
    const std::string damaged = state.file("damaged.rules", "fylora-rules 1\ndigits=3\nsequence=maybe\n");
    const std::string foreign = state.file("foreign.rules", "[General]\nsize=3\n");
    const std::string notAFolder = tree.path("a.jpg");
    const std::string tail = "Try 'fylora-rename --help' for more information.\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"--apply", "--frobnicate", tree.path()}, "fylora-rename: unknown option '--frobnicate'\n"},
        {{"--apply", "-x", tree.path()}, "fylora-rename: unknown option '-x'\n"},
        {{"--apply", "--digits=11", tree.path()}, "fylora-rename: option '--digits' does not take '11'\n"},
        {{"--apply", "--prefix-mode", "sideways", tree.path()},
         "fylora-rename: option '--prefix-mode' does not take 'sideways'\n"},
        {{"--apply", "--format=xml", tree.path()}, "fylora-rename: option '--format' takes text, tsv or json, not 'xml'\n"},
        {{"--apply", "--undo"}, "fylora-rename: option '--undo' cannot go with another of --apply, --undo, --history "
                                "and --recover\nfylora-rename: no folder given\n"},
        {{"--apply"}, "fylora-rename: no folder given\n"},
        {{"--apply", notAFolder}, "fylora-rename: '" + notAFolder + "' is not a folder\n"},
        {{"--apply", tree.path(), tree.path()}, "fylora-rename: more than one folder given: '" + tree.path() + "'\n"},
        {{"--apply", "--rules=" + damaged, tree.path()},
         "fylora-rename: the rule-set file '" + damaged + "' has a value its key does not take (line 3, key 'sequence')\n"},
        {{"--apply", "--rules", foreign, tree.path()},
         "fylora-rename: the rule-set file '" + foreign + "' is not a rule-set file (line 1)\n"},
        {{"--apply", "--rules=" + state.path("none.rules"), tree.path()},
         "fylora-rename: cannot read the rule-set file '" + state.path("none.rules") + "'\n"},
        {{"--apply", "--digits"}, "fylora-rename: option '--digits' needs a value\nfylora-rename: no folder given\n"},
        {{"--undo", tree.path()}, "fylora-rename: --undo, --history and --recover take no folder, rules or --csv\n"},
        // Every problem of one command line is named.
        {{"--apply", "--sequence=perhaps", "--bogus", "--format=", tree.path()},
         "fylora-rename: unknown option '--bogus'\n"
         "fylora-rename: option '--format' takes text, tsv or json, not ''\n"
         "fylora-rename: option '--sequence' does not take 'perhaps'\n"},
    };
    for (const Case& c : cases) {
        const ProgramResult result = Tool(c.args);
        EXPECT_EQ(result.status, 2) << c.err;
        EXPECT_EQ(result.err, c.err + tail);
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(Files(tree.path()), before);
    EXPECT_TRUE(NoJournal());
}

TEST_F(FyloraRename, TakesItsRulesFromARuleSetFileThatLaterOptionsChange)
{
    tree.file("a.jpg", "1");
    const std::string rules = state.file("numbered.rules", "fylora-rules 1\nsequence=yes\ndigits=4\n");
    EXPECT_EQ(Tool({"--rules=" + rules, "--format=tsv", tree.path()}).out, "a.jpg\t0001 a.jpg\trenames\n");
    EXPECT_EQ(Tool({"--rules=" + rules, "--digits=2", "--format=tsv", tree.path()}).out, "a.jpg\t01 a.jpg\trenames\n");
}

TEST_F(FyloraRename, WritesTheNameCsvLinesOfThePlan)
{
    tree.file("a.jpg", "1");
    const std::string csv = state.path("list.csv");
    const ProgramResult plan = Tool({"--csv=" + csv, tree.path()});
    EXPECT_EQ(plan.status, 0) << plan.err;
    std::ifstream in(csv, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written, "1,,,a,,,,,,,,jpg\r\n");
    EXPECT_EQ(Files(tree.path()), (TreeFiles{{"a.jpg", "1"}}));
}

// A pass of many files, interrupted by a signal once its first file has its new
// name: each file is whole at its old name or at its new one.
class InterruptedPass : public FyloraRename {
protected:
    // Enough files that the pass is still running when the signal arrives.
    static constexpr int kFiles = 20000;

    void SetUp() override
    {
        FyloraRename::SetUp();
        for (int i = 0; i < kFiles; ++i)
            tree.file("f" + std::to_string(i) + ".jpg", std::to_string(i));
        for (const auto& [old, line] : Lines(Tool({"--sequence", "--digits=5", "--format=tsv", tree.path()}).out))
            renames[old] = line.first;
        ASSERT_EQ(renames.size(), std::size_t(kFiles));
    }

    // Starts the pass and sends signal once its first file has moved.
    ProgramResult InterruptPass(int signal)
    {
        ChildProgram pass(FYLORA_RENAME_PATH, {"--sequence", "--digits=5", "--apply", "--format=tsv", tree.path()});
        const std::string first = tree.path(renames.begin()->second);
        for (int tries = 0; tries < 60000 && !std::filesystem::exists(first); ++tries)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        pass.Signal(signal);
        return pass.Wait();
    }

    // How many files are at their new names; fails the test for a file at neither
    // name, at both, or with another content.
    int AtNewNames()
    {
        const TreeFiles files = Files(tree.path());
        int moved = 0;
        for (const auto& [old, renamed] : renames) {
            const std::string content = old.substr(1, old.size() - 5);
            const bool atOld = files.contains(old), atNew = files.contains(renamed);
            EXPECT_NE(atOld, atNew) << old;
            EXPECT_EQ(atOld ? files.at(old) : atNew ? files.at(renamed) : "", content) << old;
            moved += atNew;
        }
        EXPECT_EQ(files.size(), renames.size());
        return moved;
    }

    std::map<std::string, std::string> renames; // old name -> new name
};

TEST_F(InterruptedPass, CtrlCStopsAfterTheFileInHandAndSaysWhatWasDone)
{
    const ProgramResult pass = InterruptPass(SIGINT);

    EXPECT_EQ(pass.status, 1);
    EXPECT_NE(pass.err.find("fylora-rename: interrupted after "), std::string::npos) << pass.err;
    const int moved = AtNewNames();
    EXPECT_GT(moved, 0);
    EXPECT_LT(moved, kFiles);
    // Every line says what became of its file.
    int renamedLines = 0, notReached = 0;
    for (const auto& [old, line] : Lines(pass.out)) {
        renamedLines += line.second == "renamed";
        notReached += line.second == "not-reached";
    }
    EXPECT_EQ(renamedLines, moved);
    EXPECT_EQ(renamedLines + notReached, kFiles);
    EXPECT_NE(pass.err.find("fylora-rename: " + std::to_string(moved) + " files renamed\n"), std::string::npos);

    // The part that was done is the last pass, which the undo takes back.
    EXPECT_EQ(Tool({"--undo"}).status, 0);
    EXPECT_EQ(AtNewNames(), 0);
}

TEST_F(InterruptedPass, AKilledPassIsFinishedByRecover)
{
    const ProgramResult pass = InterruptPass(SIGKILL);
    if (pass.status != -1)
        GTEST_SKIP() << "the pass ended before the signal reached it";
    const int moved = AtNewNames();

    const ProgramResult report = Tool({"--recover"});
    EXPECT_EQ(report.status, 0);
    EXPECT_NE(report.out.find("a pass in " + tree.path() + " did not end:\n  at their new names: " +
                              std::to_string(moved) + "\n"),
              std::string::npos)
        << report.out;
    EXPECT_EQ(AtNewNames(), moved);

    const ProgramResult finish = Tool({"--recover=finish"});
    EXPECT_EQ(finish.status, 0) << finish.err;
    EXPECT_EQ(AtNewNames(), kFiles);
    EXPECT_EQ(Tool({"--recover"}).out, "no pass was left unfinished\n");
}

} // namespace
