// The window and fylora-rename are two front ends on one session: under the same
// rules, on twin trees, the tool plans the names the dialog plans, fails the rows the
// dialog marks red, and its pass leaves the tree the dialog's 変換 leaves.

#include "ChildProgram.h"
#include "MainDlgFixture.h"
#include "TestDir.h"
#include "TreeContents.h"

#include "RuleFileDialog.h"

#include "engine/RowMarks.h"
#include "platform/filesystem.h"

#include <QAction>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A row as both front ends plan it, in CP932: its folder ("\Sub", empty at the
// root) and name, its new name, and whether it would fail.
using PlannedRow = std::tuple<CString, CString, CString, bool>;

// The tool's words for the rows that do not fail.
bool FailingWord(const std::string& status)
{
    return status != "renames" && status != "unchanged" && status != "repairs-name" && status != "creates-output-folder";
}

// A name on disk, a component or a relative folder, as the system's text.
CString Internal(const std::string& native)
{
    CString text = platform::internalPath(native).value_or(CString("?"));
    // A "/" of a converted text is never the trail byte of a double-byte character.
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

std::pair<CString, CString> FolderAndName(const std::string& native)
{
    const std::size_t slash = native.rfind('/');
    if (slash == std::string::npos)
        return {CString(), Internal(native)};
    return {"\\" + Internal(native.substr(0, slash)), Internal(native.substr(slash + 1))};
}

std::vector<PlannedRow> ToolPlan(const std::string& tsv)
{
    std::vector<PlannedRow> rows;
    std::istringstream in(tsv);
    for (std::string line; std::getline(in, line);) {
        const std::size_t first = line.find('\t');
        const std::size_t second = line.find('\t', first + 1);
        const auto [folder, name] = FolderAndName(line.substr(0, first));
        rows.emplace_back(folder, name, FolderAndName(line.substr(first + 1, second - first - 1)).second,
                          FailingWord(line.substr(second + 1)));
    }
    return rows;
}

struct RuleCase {
    const char* what;
    // Rule-set keys and values, as the tool takes them; "OUT" stands for the output
    // folder of the case.
    std::vector<std::pair<std::string, std::string>> rules;
};

void PrintTo(const RuleCase& c, std::ostream* out)
{
    *out << c.what;
}

class FrontEndTest : public MainDlgTest {
protected:
    // The tree both front ends work on: files at the root and two levels down, in a
    // Japanese folder, with delimiters, a raw Shift-JIS name and another extension.
    // No photo holds a date taken, so the rules of dates go by the files' times, which
    // run against the order of the names.
    static void FillTree(TestDir& tree)
    {
        const std::pair<const char*, const char*> files[] = {
            {"IMG_0001.jpg", "1"},     {"IMG_0002 (copy).jpg", "2"}, {"\x83\x5c" "fa.jpg", "3"}, // raw ソfa.jpg
            {"note.txt", "4"},         {"Sub/DSC-7.jpg", "5"},       {"Sub/IMG_0001.jpg", "8"},
            {"Sub/Deep/a.b.jpg", "6"}, {"写真/夏_海.jpg", "7"},
        };
        std::int64_t time = 1700000000;
        for (const auto& [name, content] : files) {
            tree.file(name, content);
            tree.setLastWrite(name, time -= 86400);
        }
    }

    // Sets one rule through the dialog's controls, as a user would.
    void SetRule(const std::string& key, const std::string& value)
    {
        const auto check = [this, &value](const char* box) {
            if (Button(box)->isChecked() != (value == "yes"))
                Button(box)->click();
        };
        const std::map<std::string, const char*> edits = {
            {"extensions", "IDC_EXTENSIONS"},     {"digits", "IDC_DIGITS"},        {"prefix-text", "IDC_PREFIX_TEXT"},
            {"mark", "IDC_MARK_DELIM"},           {"replacement", "IDC_REPLACE_TEXT"}, {"delimiters", "IDC_STD_DELIMS"},
            {"output-folder", "IDC_OUT_DIR"},
        };
        const std::map<std::string, const char*> switches = {
            {"sequence", "IDC_USE_SEQ"},
            {"prefix", "IDC_USE_PREFIX"},
            {"replace-mark", "IDC_REPLACE_MARK"},
            {"no-subfolders", "IDC_NO_SUBDIRS"},
        };
        const std::map<std::string, const char*> choices = {
            {"all-folders", "IDC_PREFIX_ALLDIRS"}, {"subfolder", "IDC_PREFIX_SUBDIR"}, {"text", "IDC_PREFIX_CUSTOM"},
            {"same", "IDC_OUT_SAME"},              {"other", "IDC_OUT_OTHER"},
        };
        if (edits.contains(key))
            Edit(edits.at(key))->setText(QString::fromStdString(value));
        else if (switches.contains(key))
            check(switches.at(key));
        else if (key == "prefix-mode" || key == "output")
            Button(choices.at(value))->click();
        else
            FAIL() << "no control for " << key;
    }

    void SetUp() override
    {
        MainDlgTest::SetUp();
        FillTree(windowTree);
        FillTree(toolTree);
    }

    // Once the dialog shows its plan of windowTree: the tool plans the same rows on
    // toolTree under args, and its pass leaves the tree the dialog's 変換 leaves.
    void ExpectTheToolToAgree(std::vector<std::string> args)
    {
        args.push_back("--format=tsv");
        args.push_back(toolTree.path());
        const ProgramResult plan = RunProgram(FYLORA_RENAME_PATH, args);
        ASSERT_LE(plan.status, 1) << plan.err;
        // Every case lists files: two empty plans would agree on nothing.
        EXPECT_FALSE(DialogPlan().empty());
        EXPECT_EQ(ToolPlan(plan.out), DialogPlan());

        args.insert(args.begin(), "--apply");
        const ProgramResult pass = RunProgram(FYLORA_RENAME_PATH, args);
        EXPECT_EQ(pass.status, plan.status) << pass.err;
        Button("IDC_CONVERT")->click();
        TakeStages();
        EXPECT_EQ(Files(toolTree.path()), Files(windowTree.path()));
    }

    std::vector<PlannedRow> DialogPlan()
    {
        std::vector<PlannedRow> rows;
        for (int row = 0; row < Rows()->rowCount(); ++row)
            rows.emplace_back(Rows()->Text(row, FileListModel::CurrentPath), Rows()->Text(row, FileListModel::CurrentName),
                              Rows()->Text(row, FileListModel::ConvertedName), WillFail(Rows()->Mark(row)));
        return rows;
    }

    TestDir windowTree;
    TestDir toolTree;
};

class FrontEnds : public FrontEndTest, public testing::WithParamInterface<RuleCase> {};

TEST_P(FrontEnds, PlanAndMakeTheSameNames)
{
    TestDir windowOut, toolOut;
    std::vector<std::string> args;
    for (const auto& [key, value] : GetParam().rules) {
        args.push_back("--" + key + "=" + (value == "OUT" ? toolOut.path("made") : value));
        SetRule(key, value == "OUT" ? windowOut.path("made") : value);
    }
    TakeStages();
    Edit("IDC_TARGET_DIR")->setText(QString::fromStdString(windowTree.path()));
    Button("IDC_REFRESH")->click();
    TakeStages();
    ExpectTheToolToAgree(args);
    EXPECT_EQ(Files(toolOut.path()), Files(windowOut.path()));
}

// The same through a rule-set file, which holds what no single control does: the
// element order and the number's place. The window loads it with ﾌｧｲﾙ >
// ﾙｰﾙを読み込む..., the tool reads it with --rules.
struct RuleFileCase {
    const char* what;
    std::string text; // after the first line
};

void PrintTo(const RuleFileCase& c, std::ostream* out)
{
    *out << c.what;
}

class RuleFiles : public FrontEndTest, public testing::WithParamInterface<RuleFileCase> {};

TEST_P(RuleFiles, GiveBothFrontEndsTheSameNames)
{
    TestDir rules;
    const std::string file = rules.file("case.rules", "fylora-rules 1\n" + GetParam().text);
    SetRuleFileHandler([&file](QWidget*, const RuleFileRequest&) { return QString::fromStdString(file); });
    ListFolder(windowTree.path(), "");
    dialog->findChild<QAction*>(QStringLiteral("ID_FILE_LOAD_RULES"))->trigger();
    TakeStages();
    SetRuleFileHandler({});
    ExpectTheToolToAgree({"--rules=" + file});
}

// Both keep their passes in one journal: the tool lists the window's pass and takes
// it back, and the window's own undo of it, still offered, then moves nothing.
TEST_F(FrontEndTest, TheToolTakesBackTheWindowsPass)
{
    const TestDir& tree = windowTree;
    const TreeFiles before = Files(tree.path());
    SetRule("sequence", "yes");
    SetRule("digits", "2");
    ListFolder(tree.path(), "");
    Button("IDC_CONVERT")->click();
    TakeStages();
    ASSERT_NE(Files(tree.path()), before);

    const ProgramResult history = RunProgram(FYLORA_RENAME_PATH, {"--history", "--format=tsv"});
    EXPECT_NE(history.out.find("\t8\t-\t" + tree.path() + "\n"), std::string::npos) << history.out;
    const ProgramResult undo = RunProgram(FYLORA_RENAME_PATH, {"--undo"});
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_EQ(Files(tree.path()), before);

    dialog->findChild<QAction*>(QStringLiteral("ID_EDIT_UNDO"))->trigger();
    TakeStages();
    EXPECT_EQ(Files(tree.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, FrontEnds,
    testing::Values(RuleCase{"the rules a start opens with", {}},
                    RuleCase{"numbered", {{"sequence", "yes"}, {"digits", "3"}}},
                    RuleCase{"numbered per folder behind the folder's name",
                             {{"sequence", "yes"}, {"digits", "2"}, {"prefix", "yes"}, {"prefix-mode", "subfolder"}}},
                    RuleCase{"every folder's name in front", {{"prefix", "yes"}, {"prefix-mode", "all-folders"}}},
                    RuleCase{"a Japanese prefix of its own", {{"prefix", "yes"}, {"prefix-mode", "text"}, {"prefix-text", "旅_"}}},
                    RuleCase{"a delimiter string replaced",
                             {{"mark", "_"}, {"replace-mark", "yes"}, {"replacement", "-"}}},
                    RuleCase{"fewer standard delimiters", {{"delimiters", "_"}, {"sequence", "yes"}, {"digits", "1"}}},
                    RuleCase{"only jpg, without subfolders",
                             {{"extensions", "jpg"}, {"no-subfolders", "yes"}, {"sequence", "yes"}, {"digits", "4"}}},
                    RuleCase{"into a new output folder, where two names meet",
                             {{"output", "other"}, {"output-folder", "OUT"}, {"extensions", "jpg"}}}));

INSTANTIATE_TEST_SUITE_P(
    Files, RuleFiles,
    testing::Values(RuleFileCase{"pieces reordered, one dropped, one given a text, the number behind",
                                 "sequence=yes\ndigits=2\nsequence-position=behind\n"
                                 "order=e2 d1 e1 -d2 e3 d3=\"\xef\xbd\xb0\" e4 d4 e5 d5 e6 d6 e7 d7 e8\n"},
                    RuleFileCase{"every folder's name in front, a delimiter string replaced",
                                 "prefix=yes\nprefix-mode=all-folders\nmark=_\nreplace-mark=yes\nreplacement=+\n"
                                 "extensions=jpg\n"},
                    RuleFileCase{"numbered in the order of the dates, restarting each day",
                                 "order-by-date=yes\nsequence=yes\ndigits=2\nrestart-each-day=yes\n"},
                    RuleFileCase{"the date in front", "prefix=yes\nprefix-mode=date-taken\ndate-format=%Y-%m-%d_\n"}));

} // namespace
