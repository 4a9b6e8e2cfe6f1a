// The batch rename (変換) through the real dialog on real folder trees: which rows
// move, which are refused with their line, that no file is ever replaced or lost,
// the missing output folder, and what the dialog looks like after a pass.

#include "MainDlgFixture.h"

#include "TestDir.h"
#include "TreeContents.h"

#include "../platform/MoveTestSupport.h"

#include "platform/movefaults.h"

#include <QCheckBox>

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testing::Contains;

// Why a row was not renamed, in the words of its mark where it has one.
constexpr std::string_view kExists = "同じ名前のﾌｧｲﾙが既にあるため変更できません。";
constexpr std::string_view kSameName = "上の行と同じﾌｧｲﾙ名になるため変更できません。";
constexpr std::string_view kNoFolder = "出力先のﾌｫﾙﾀﾞがないため変更できません。";
constexpr std::string_view kNoName = "ﾌｧｲﾙ名に使えない名前のため変更できません。";
constexpr std::string_view kVanished = "元のﾌｧｲﾙが見つからないため変更できません。";
constexpr std::string_view kDiskFull = "ﾃﾞｨｽｸに空きがないため変更できません。";
constexpr std::string_view kReadOnly = "書き込みが許可されていないため変更できません。";

// The line of a row the pass could not rename: the file's name, why, and the folder
// the file stays in.
CString FailureLine(std::string_view name, std::string_view reason, std::string_view folder)
{
    return Sjis("ﾌｧｲﾙ名の変更に失敗しました。 (") + CString(name) + ") " + Sjis(reason) + Sjis(" ﾌｫﾙﾀﾞ: ") +
           CString(folder);
}

CString SummaryLine(int renamed)
{
    return Sjis("★一括変換実行★ " + std::to_string(renamed) + "個のﾌｧｲﾙ名を変更しました。");
}

class BatchRename : public MainDlgTest {
public:
    // Names the target folder and puts rows into the list as they are given, with
    // their columns 2 and 3 already converted, so that a pass can meet any texts.
    // Any change of a setting afterwards would convert them again.
    void PutRows(const std::string& targetDir, const std::vector<FileListModel::Row>& rows)
    {
        Edit("IDC_TARGET_DIR")->setText(QString::fromStdString(targetDir));
        Rows()->SetRows(rows);
    }

    void ChooseOutputFolder(const std::string& folder)
    {
        Button("IDC_OUT_OTHER")->click();
        Edit("IDC_OUT_DIR")->setText(QString::fromStdString(folder));
        TakeStages();
    }

    // Clicks 変換 and hands back the status lines the pass added.
    std::vector<CString> Convert()
    {
        const int first = Log()->count();
        Button("IDC_CONVERT")->click();
        return LogFrom(first);
    }

    QCheckBox* Check(const char* name) { return Control<QCheckBox>(name); }
};

struct RowCase {
    FileListModel::Row row;
    std::string_view reason; // empty for a row that is renamed or skipped
};

// One pass over rows that each meet a different obstacle. Every refused row gets its
// line and leaves its file, and every other file, exactly as it was; the pass goes
// on to the end and counts only what it renamed.
TEST_F(BatchRename, RefusedRowsLeaveEveryFileAsItWas)
{
    TestDir dir;
    for (const char* name : {"keep.jpg", "new.jpg", "taken.jpg", "lost.jpg", "dots.jpg", "bs.jpg", "empty.jpg",
                             "star.jpg", "ok.jpg", "Photo.JPG"})
        dir.file(name, name);
    dir.folder("x");
    const CString table = Sjis("表.jpg"); // its second byte is that of "\"
    const RowCase cases[] = {
        {{"", "keep.jpg", "", "keep.jpg"}, {}},             // unchanged: skipped, no line
        {{"", "new.jpg", "", "taken.jpg"}, kExists},
        {{"", "gone.jpg", "", "back.jpg"}, kVanished},
        {{"", "lost.jpg", "\\nofolder", "lost.jpg"}, kNoFolder},
        {{"", "dots.jpg", "", ".."}, kNoName},
        {{"", "bs.jpg", "", "x\\y.jpg"}, kNoName},          // would go into the folder x
        {{"", "empty.jpg", "", ""}, kNoName},
        {{"", "star.jpg", "", "a*b.jpg"}, kNoName},         // the folder listing would hide it
        {{"", "ok.jpg", "", table}, {}},
        {{"", "Photo.JPG", "", "photo.jpg"}, {}}, // only the letter case changes
    };
    std::vector<FileListModel::Row> rows;
    std::vector<CString> lines;
    for (const RowCase& c : cases) {
        rows.push_back(c.row);
        if (!c.reason.empty())
            lines.push_back(FailureLine(c.row[FileListModel::CurrentName], c.reason, dir.path()));
    }
    lines.push_back(SummaryLine(2));
    PutRows(dir.path(), rows);

    EXPECT_EQ(Convert(), lines);

    std::map<std::string, std::string> expected = {
        {"keep.jpg", "keep.jpg"},   {"new.jpg", "new.jpg"}, {"taken.jpg", "taken.jpg"},
        {"lost.jpg", "lost.jpg"},   {"dots.jpg", "dots.jpg"}, {"bs.jpg", "bs.jpg"},
        {"empty.jpg", "empty.jpg"}, {"star.jpg", "star.jpg"}, {"表.jpg", "ok.jpg"},
        {"photo.jpg", "Photo.JPG"},
    };
    EXPECT_EQ(Files(dir.path()), expected);
}

// Two files from different folders that convert to one name in one output folder:
// the first moves, the second is refused and stays whole where it was.
TEST_F(BatchRename, CollidingDestinationsMoveOnlyTheFirst)
{
    TestDir dir;
    TestDir out;
    dir.file("a/x.jpg", "first");
    dir.file("b/x.jpg", "second");
    ListFolder(dir.path());
    ChooseOutputFolder(out.path());

    EXPECT_EQ(Convert(), (std::vector<CString>{FailureLine("x.jpg", kSameName, dir.path() + "\\b"), SummaryLine(1)}));

    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Files(out.path()), (std::map<std::string, std::string>{{"x.jpg", "first"}}));
    EXPECT_EQ(Files(dir.path()), (std::map<std::string, std::string>{{"b/x.jpg", "second"}}));
}

// The replacement text is not checked for separators, so the rules can make a name
// that would move the file into the folder a; it is refused instead.
TEST_F(BatchRename, ConvertedNameWithASeparatorIsRefused)
{
    TestDir dir;
    dir.file("a-b.jpg", "content");
    dir.folder("a");
    ListFolder(dir.path());
    Edit("IDC_MARK_DELIM")->setText(QStringLiteral("-"));
    Button("IDC_REPLACE_MARK")->click();
    Edit("IDC_REPLACE_TEXT")->setText(QStringLiteral("/"));
    TakeStages();
    ASSERT_EQ(Column(FileListModel::ConvertedName), std::vector<CString>{"a/b.jpg"});

    EXPECT_EQ(Convert(), (std::vector<CString>{FailureLine("a-b.jpg", kNoName, dir.path()), SummaryLine(0)}));

    EXPECT_EQ(Files(dir.path()), (std::map<std::string, std::string>{{"a-b.jpg", "content"}}));
}

// A row whose texts did not fit keeps its current path and name; with an output
// folder it must not be carried there under its old name either.
TEST_F(BatchRename, RowTheConversionLeftAloneStaysWithAnOutputFolder)
{
    TestDir dir;
    TestDir out;
    const std::string longName = std::string(70, 'a') + ".jpg";
    dir.file("Sub/" + longName, "long");
    dir.file("Sub/ok.jpg", "ok");
    ListFolder(dir.path());
    Button("IDC_USE_PREFIX")->click();
    Button("IDC_PREFIX_CUSTOM")->click();
    Edit("IDC_PREFIX_TEXT")->setText(QStringLiteral("P"));
    ChooseOutputFolder(out.path());
    ASSERT_EQ(Column(FileListModel::ConvertedName), (std::vector<CString>{longName, "Pok.jpg"}));

    EXPECT_EQ(Convert(), std::vector<CString>{SummaryLine(1)});

    EXPECT_EQ(Files(dir.path()), (std::map<std::string, std::string>{{"Sub/" + longName, "long"}}));
    EXPECT_EQ(Files(out.path()), (std::map<std::string, std::string>{{"Pok.jpg", "ok"}}));
}

// An output folder on another file system gets a complete copy, with the file's mode
// and time, before the file leaves its folder.
TEST_F(BatchRename, MovesToAnotherFileSystemKeepingContentModeAndTime)
{
    if (access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no /dev/shm";
    TestDir dir;
    TestDir out("/dev/shm");
    struct stat a {}, b {};
    if (stat(dir.path().c_str(), &a) != 0 || stat(out.path().c_str(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "/dev/shm and the temporary folder are one file system";
    const std::string source = dir.file("写真.jpg", "photo data");
    chmod(source.c_str(), 0640);
    dir.setLastWrite("写真.jpg", 1'100'000'000, 123'456'789);
    ChooseOutputFolder(out.path());
    PutRows(dir.path(), {{"", Sjis("写真.jpg"), "", Sjis("旅行.jpg")}});

    EXPECT_EQ(Convert(), std::vector<CString>{SummaryLine(1)});

    EXPECT_FALSE(dir.exists("写真.jpg"));
    EXPECT_EQ(out.read("旅行.jpg"), "photo data");
    struct stat moved {};
    ASSERT_EQ(stat(out.path("旅行.jpg").c_str(), &moved), 0);
    EXPECT_EQ(moved.st_mode & 07777, 0640u);
    EXPECT_EQ(moved.st_mtim.tv_sec, 1'100'000'000);
    EXPECT_EQ(moved.st_mtim.tv_nsec, 123'456'789);
}

// A disk that fills up in the middle of a copy to another file system: the row is
// reported, the source stays and no partial copy is left behind.
TEST_F(BatchRename, DiskFullDuringACopyKeepsTheSource)
{
    TestDir dir;
    dir.file("a.jpg", "data");
    platform::testing::setMoveFaultHook([](platform::testing::MoveStep step) {
        using platform::testing::MoveStep;
        return step == MoveStep::Rename ? EXDEV : step == MoveStep::CopyData ? ENOSPC : 0;
    });
    PutRows(dir.path(), {{"", "a.jpg", "", "b.jpg"}});

    const std::vector<CString> lines = Convert();
    platform::testing::setMoveFaultHook({});

    EXPECT_EQ(lines, (std::vector<CString>{FailureLine("a.jpg", kDiskFull, dir.path()), SummaryLine(0)}));
    EXPECT_EQ(Files(dir.path()), (std::map<std::string, std::string>{{"a.jpg", "data"}}));
}

// The same on real file systems: a small disk of its own that a copy fills, and a
// read-only one. Each line gives the reason the system gave, and every file is
// whole where it was.
TEST_F(BatchRename, RealDiskFullAndReadOnlyDiskAreReportedAndLeaveTheFile)
{
    movetest::ScopedMount small("tmpfs", "size=64k");
    movetest::ScopedMount readOnly("tmpfs", "size=1m");
    if (!small.mounted() || !readOnly.mounted())
        GTEST_SKIP() << "cannot mount tmpfs here (needs root)";
    TestDir dir;
    dir.file("a.jpg", movetest::patterned(256 * 1024));
    std::ofstream(readOnly.dir().path("c.jpg")) << "on a read-only disk";
    ASSERT_EQ(mount(nullptr, readOnly.dir().path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    const auto diskBefore = movetest::snapshot(dir);
    const auto readOnlyBefore = movetest::snapshot(readOnly.dir());

    ChooseOutputFolder(small.dir().path());
    PutRows(dir.path(), {{"", "a.jpg", "", "b.jpg"}});
    EXPECT_EQ(Convert(), (std::vector<CString>{FailureLine("a.jpg", kDiskFull, dir.path()), SummaryLine(0)}));
    TakeStages();

    Button("IDC_OUT_SAME")->click();
    PutRows(readOnly.dir().path(), {{"", "c.jpg", "", "d.jpg"}});
    EXPECT_EQ(Convert(),
              (std::vector<CString>{FailureLine("c.jpg", kReadOnly, readOnly.dir().path()), SummaryLine(0)}));

    EXPECT_EQ(movetest::snapshot(dir), diskBefore);
    EXPECT_TRUE(movetest::snapshot(small.dir()).empty());
    EXPECT_EQ(movetest::snapshot(readOnly.dir()), readOnlyBefore);
}

// A new version saved over the source while it was copied to another disk, and its
// name taken by a third program the moment the move set that version aside: the
// third file keeps the name, the new version is kept visibly beside it, and a line
// names both.
TEST_F(BatchRename, NewVersionWhoseNameWasTakenIsKeptBesideIt)
{
    TestDir dir;
    TestDir out("/dev/shm");
    struct stat a {}, b {};
    if (stat(dir.path().c_str(), &a) != 0 || stat(out.path().c_str(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "/dev/shm and the temporary folder are one file system";
    dir.file("a.jpg", "old version");
    platform::testing::setMoveFaultHook([&](platform::testing::MoveStep step) {
        using platform::testing::MoveStep;
        if (step == MoveStep::RemoveSource) {
            dir.file("new.tmp", "new version");
            std::filesystem::rename(dir.path("new.tmp"), dir.path("a.jpg"));
        }
        if (step == MoveStep::PutBack)
            dir.file("a.jpg", "third program");
        return 0;
    });
    ChooseOutputFolder(out.path());
    PutRows(dir.path(), {{"", "a.jpg", "", "b.jpg"}});

    const std::vector<CString> lines = Convert();
    platform::testing::setMoveFaultHook({});

    EXPECT_THAT(lines, testing::Contains(Sjis("移動中に保存された新しい版を別の名前で残しました。 (a.jpg → ") + dir.path()
                                         + "\\a (2).jpg)"));
    EXPECT_EQ(lines.back(), SummaryLine(0));
    EXPECT_EQ(Files(dir.path()), (TreeFiles{{"a.jpg", "third program"}, {"a (2).jpg", "new version"}}));
    EXPECT_TRUE(Files(out.path()).empty());
}

struct MissingFolderCase {
    const char* what;
    const char* folder; // below the test folder; relative ones are typed as they are
    bool relative;      // typed relative to the working directory, which is the test folder
    MessageAnswer answer;
    bool created;       // the folder is made and the pass goes on
};

void PrintTo(const MissingFolderCase& c, std::ostream* out)
{
    *out << c.what;
}

class MissingOutputFolder : public BatchRename, public testing::WithParamInterface<MissingFolderCase> {};

// OK creates the folder (one level) and goes on with the renames into it. Cancel, or
// a folder that cannot be made, ends the pass before anything is renamed: no summary,
// the rules stay on and nothing is refreshed.
TEST_P(MissingOutputFolder, AsksAndCreatesOrEndsThePass)
{
    const MissingFolderCase& c = GetParam();
    TestDir dir;
    dir.file("a.jpg", "data");
    const fs::path previousDir = fs::current_path();
    fs::current_path(dir.path());
    SetMessageHandler([&](const MessageRequest& request) {
        messages.push_back(request);
        return messages.size() == 1 ? c.answer : MessageAnswer::Ok;
    });
    Button("IDC_USE_SEQ")->click();
    ChooseOutputFolder(c.relative ? c.folder : dir.path(c.folder));
    PutRows(dir.path(), {{"", "a.jpg", "", "b.jpg"}});

    const std::vector<CString> lines = Convert();
    const std::vector<Stage> stages = TakeStages();
    fs::current_path(previousDir);

    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].text, Sjis("指定された出力先フォルダは存在しません。\n作成しますか？"));
    EXPECT_EQ(messages[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(messages[0].icon, MessageIcon::Question);
    const bool cannotCreate = c.answer == MessageAnswer::Ok && !c.created;
    if (cannotCreate) {
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[1].text, Sjis("フォルダを生成できませんでした。処理を中断します。"));
        EXPECT_EQ(messages[1].buttons, MessageButtons::OkCancel);
        EXPECT_EQ(messages[1].icon, MessageIcon::Stop);
    } else {
        EXPECT_EQ(messages.size(), 1u);
    }

    if (c.created) {
        EXPECT_EQ(lines, std::vector<CString>{SummaryLine(1)});
        EXPECT_EQ(Files(dir.path()), (std::map<std::string, std::string>{{std::string(c.folder) + "/b.jpg", "data"}}));
        EXPECT_FALSE(Check("IDC_USE_SEQ")->isChecked());
        EXPECT_THAT(stages, Contains(kList1));
    } else {
        EXPECT_TRUE(lines.empty());
        EXPECT_EQ(Files(dir.path()), (std::map<std::string, std::string>{{"a.jpg", "data"}}));
        EXPECT_TRUE(Check("IDC_USE_SEQ")->isChecked());
        EXPECT_TRUE(stages.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, MissingOutputFolder,
    testing::Values(MissingFolderCase{"OK creates it", "out", false, MessageAnswer::Ok, true},
                    MissingFolderCase{"OK creates it below the working directory", "out", true, MessageAnswer::Ok, true},
                    MissingFolderCase{"Cancel ends the pass", "out", false, MessageAnswer::Cancel, false},
                    MissingFolderCase{"a missing parent cannot be made", "missing/out", false, MessageAnswer::Ok,
                                      false}));

// After a pass the rules are off with their texts and choices kept, the element
// order is reset, and the list read back from disk shows the new names unchanged.
TEST_F(BatchRename, PassSwitchesTheRulesOffAndListsTheNewNames)
{
    TestDir dir;
    dir.file("photo_a.jpg");
    dir.file("photo_b.jpg");
    ListFolder(dir.path());
    Button("IDC_USE_SEQ")->click();
    Edit("IDC_DIGITS")->setText(QStringLiteral("2"));
    Button("IDC_USE_PREFIX")->click();
    Button("IDC_PREFIX_CUSTOM")->click();
    Edit("IDC_PREFIX_TEXT")->setText(QStringLiteral("P"));
    Edit("IDC_MARK_DELIM")->setText(QStringLiteral("_"));
    Button("IDC_REPLACE_MARK")->click();
    Edit("IDC_REPLACE_TEXT")->setText(QStringLiteral("-"));
    TakeStages();
    const std::vector<CString> newNames = Column(FileListModel::ConvertedName);
    ASSERT_EQ(newNames, (std::vector<CString>{"01 Pphoto-a.jpg", "02 Pphoto-b.jpg"}));

    EXPECT_EQ(Convert(), std::vector<CString>{SummaryLine(2)});

    for (const char* box : {"IDC_USE_SEQ", "IDC_USE_PREFIX", "IDC_REPLACE_MARK"})
        EXPECT_FALSE(Check(box)->isChecked()) << box;
    for (const char* control : {"IDC_DIGITS_LABEL", "IDC_DIGITS", "IDC_DIGITS_SPIN", "IDC_PREFIX_ALLDIRS",
                                "IDC_PREFIX_SUBDIR", "IDC_PREFIX_CUSTOM", "IDC_PREFIX_TEXT", "IDC_REPLACE_TEXT"})
        EXPECT_FALSE(Control<QWidget>(control)->isEnabled()) << control;
    EXPECT_EQ(Edit("IDC_DIGITS")->text(), "2");
    EXPECT_EQ(Edit("IDC_PREFIX_TEXT")->text(), "P");
    EXPECT_EQ(Edit("IDC_REPLACE_TEXT")->text(), "-");
    EXPECT_EQ(Edit("IDC_MARK_DELIM")->text(), "_");
    EXPECT_TRUE(Button("IDC_PREFIX_CUSTOM")->isChecked());

    // The order reset restarts the rule chain, and the list is read again from disk.
    const std::vector<Stage> stages = TakeStages();
    EXPECT_THAT(stages, Contains(kPreview1));
    EXPECT_THAT(stages, Contains(kList1));
    EXPECT_EQ(Column(FileListModel::CurrentName), newNames);
    EXPECT_EQ(Column(FileListModel::ConvertedName), newNames);
}

// The list read back after a pass and the stages that follow it add their lines above
// the pass's report, so that its failures and summary are what the log shows last;
// what the user does next is logged below them again.
TEST_F(BatchRename, ReportStaysLastBelowTheRefreshThatFollows)
{
    TestDir dir;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        dir.file(name, name);
    ListFolder(dir.path());
    PutRows(dir.path(), {{"", "a.jpg", "", "d.jpg"}, {"", "b.jpg", "", "c.jpg"}});
    const int before = Log()->count();

    Button("IDC_CONVERT")->click();
    TakeStages();

    const std::vector<CString> lines = LogFrom(before);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<CString>(lines.end() - 2, lines.end()),
              (std::vector<CString>{FailureLine("b.jpg", kExists, dir.path()), SummaryLine(1)}));
    EXPECT_THAT(std::vector<CString>(lines.begin(), lines.end() - 2), Contains(Sjis("3個のﾌｧｲﾙを検出しました。")));
    EXPECT_EQ(Log()->currentRow(), Log()->count() - 1);

    Button("IDC_REFRESH")->click();
    TakeStages();
    const std::vector<CString> next = LogFrom(before);
    EXPECT_EQ(std::vector<CString>(next.begin(), next.begin() + std::ptrdiff_t(lines.size())), lines);
    EXPECT_EQ(next.back(), Sjis("変換後のﾌｧｲﾙ名一覧を更新しました。"));
    EXPECT_EQ(Files(dir.path()), (TreeFiles{{"b.jpg", "b.jpg"}, {"c.jpg", "c.jpg"}, {"d.jpg", "a.jpg"}}));
}

TEST_F(BatchRename, EmptyListStillEndsThePass)
{
    Button("IDC_USE_SEQ")->click();
    TakeStages();

    EXPECT_EQ(Convert(), std::vector<CString>{SummaryLine(0)});

    EXPECT_FALSE(Check("IDC_USE_SEQ")->isChecked());
    EXPECT_THAT(TakeStages(), Contains(kList1));
}

} // namespace
