// The undo of the last pass (編集 > 元に戻す), also after the program was closed and
// started again, the journal behind it, and the progress dialog of a pass with its
// 中止, through the real dialog on real folder trees.

#include "MainDlgFixture.h"

#include "PassProgress.h"
#include "TestDir.h"
#include "TreeContents.h"
#include "../platform/MoveTestSupport.h"

#include "engine/PassJournal.h"

#include "platform/fileidentity.h"
#include "platform/movefaults.h"

#include <QAction>
#include <QCheckBox>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace {

using testing::Contains;

class PassAndUndo : public MainDlgTest {
public:
    void SetUp() override
    {
        MainDlgTest::SetUp();
        PassProgress::SetDelay(std::chrono::milliseconds(0));
    }
    void TearDown() override
    {
        platform::testing::setMoveFaultHook({});
        PassProgress::SetDelay(std::chrono::milliseconds(500));
        MainDlgTest::TearDown();
    }

    QAction* UndoAction() { return Control<QAction>("ID_EDIT_UNDO"); }

    // Lists the folder and puts "P" in front of every name.
    void ListWithPrefix(const std::string& folder)
    {
        ListFolder(folder);
        Button("IDC_USE_PREFIX")->click();
        Button("IDC_PREFIX_CUSTOM")->click();
        Edit("IDC_PREFIX_TEXT")->setText(QStringLiteral("P"));
        TakeStages();
    }

    static inline const TreeFiles kFiles = {{"a.jpg", "a"}, {"b.jpg", "b"}, {"c.jpg", "c"}, {"d.jpg", "d"},
                                            {"e.jpg", "e"}};

    // Makes the files, renames them all with 変換 and lets the refill run.
    void RenameAll(TestDir& dir, const TreeFiles& files)
    {
        for (const auto& [name, content] : files)
            dir.file(name, content);
        ListWithPrefix(dir.path());
        Button("IDC_CONVERT")->click();
        TakeStages();
    }

    // Posts a refill as a timer that expired just before a click would, so that it
    // waits in the queue while the click runs.
    void QueueRefill() { QCoreApplication::postEvent(dialog.get(), new StageEvent(UWM_REFRESH_LIST, 1)); }

    // Runs an action and hands back the status lines it added at once.
    std::vector<CString> LinesOf(const std::function<void()>& action)
    {
        const int first = Log()->count();
        action();
        return LogFrom(first);
    }

    // Closes the dialog and opens a new one, as a restart of the program does; the
    // state folder stays.
    void Restart()
    {
        dialog.reset();
        dialog = std::make_unique<CFyloraDlg>();
        dialog->installEventFilter(&recorder);
        TakeStages();
    }
};

// The last pass is taken back after a restart, with the checks of an undo in the same
// run: a file written since is left where it is and named.
TEST_F(PassAndUndo, UndoTakesBackThePassOfAnEarlierRun)
{
    TestDir dir;
    RenameAll(dir, kFiles);
    dir.file("Pe.jpg", "written since");
    Restart();
    ASSERT_TRUE(UndoAction()->isEnabled());
    // Choosing the pass's folder again keeps its undo.
    Edit("IDC_TARGET_DIR")->setText(QString::fromStdString(dir.path()));
    TakeStages();
    ASSERT_TRUE(UndoAction()->isEnabled());

    const std::vector<CString> lines = LinesOf([&] { UndoAction()->trigger(); });
    EXPECT_EQ(lines,
              (std::vector<CString>{Sjis("変換の後で置き換えられたか変更されたﾌｧｲﾙなので、元に戻しませんでした。 (")
                                        + CString(dir.path()) + "\\Pe.jpg)",
                                    Sjis("★元に戻す★ 4個のﾌｧｲﾙ名を戻しました。")}));
    TreeFiles expected = kFiles;
    expected.erase("e.jpg");
    expected["Pe.jpg"] = "written since";
    EXPECT_EQ(Files(dir.path()), expected);
    EXPECT_FALSE(UndoAction()->isEnabled());

    Restart();
    EXPECT_FALSE(UndoAction()->isEnabled());
}

TEST_F(PassAndUndo, UndoOfAnEarlierRunIsDroppedWhenAnotherFolderIsChosen)
{
    TestDir dir;
    RenameAll(dir, kFiles);
    Restart();
    Edit("IDC_TARGET_DIR")->setText(QString::fromStdString(dir.path("other")));
    EXPECT_FALSE(UndoAction()->isEnabled());
}

// A journal that cannot be written stops 変換 before any file moves, with a message,
// and the rules stay as they were.
TEST_F(PassAndUndo, AJournalOnAFullDiskStopsThePassWithAMessage)
{
    if (const std::string why = movetest::makeMountsPrivate(); !why.empty())
        GTEST_SKIP() << why;
    movetest::ScopedMount full("tmpfs", "size=1m");
    if (!full.mounted())
        GTEST_SKIP() << "tmpfs cannot be mounted here: " << std::strerror(errno);
    {
        std::ofstream filler(full.dir().path("filler"), std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size()))
            ;
    }
    const std::string home = getenv("XDG_STATE_HOME");
    setenv("XDG_STATE_HOME", full.dir().path().c_str(), 1);
    const auto restore = qScopeGuard([&] { setenv("XDG_STATE_HOME", home.c_str(), 1); });

    TestDir dir;
    for (const auto& [name, content] : kFiles)
        dir.file(name, content);
    ListWithPrefix(dir.path());
    messages.clear();
    const std::vector<CString> lines = LinesOf([&] { Button("IDC_CONVERT")->click(); });

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, Sjis("作業記録ﾌｧｲﾙを書き込めないので、ﾌｧｲﾙを移動せずに中止しました。\nﾃﾞｨｽｸに空きがありません (")
                                    + full.dir().path("fylora") + ")");
    EXPECT_EQ(messages[0].icon, MessageIcon::Stop);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(Files(dir.path()), kFiles);
    EXPECT_FALSE(UndoAction()->isEnabled());
    EXPECT_TRUE(Button("IDC_USE_PREFIX")->isChecked());
}

// A journal that does not read is named at start and set aside under another name,
// its bytes kept; the undo never takes it up.
TEST_F(PassAndUndo, ADamagedJournalIsReportedAndSetAsideAtStart)
{
    TestDir dir;
    RenameAll(dir, kFiles);
    const std::vector<std::string> journals = JournalFiles(JournalFolder());
    ASSERT_EQ(journals.size(), 1u);
    std::ofstream(journals[0], std::ios::app | std::ios::binary) << "moved\tsomewhere\n";
    const std::string text = std::string(std::istreambuf_iterator<char>(std::ifstream(journals[0]).rdbuf()), {});
    const TreeFiles renamed = Files(dir.path());
    messages.clear();

    Restart();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              Sjis("壊れた作業記録ﾌｧｲﾙがあります。使わずに別の名前で残しました。 (") + journals[0] + ".damaged)");
    EXPECT_FALSE(std::filesystem::exists(journals[0]));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(std::ifstream(journals[0] + ".damaged").rdbuf()), {}), text);
    EXPECT_FALSE(UndoAction()->isEnabled());
    UndoAction()->trigger();
    EXPECT_EQ(Files(dir.path()), renamed);
}

TEST_F(PassAndUndo, EditMenuSitsBesideHelpAndStartsDisabled)
{
    const QList<QAction*> menus = dialog->findChild<QMenuBar*>()->actions();
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("ﾌｧｲﾙ(&F)"));
    EXPECT_EQ(menus[1]->text(), QStringLiteral("編集(&E)"));
    EXPECT_EQ(menus[2]->text(), QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    EXPECT_EQ(UndoAction()->text(), QStringLiteral("元に戻す(&U)"));
    EXPECT_EQ(UndoAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    EXPECT_FALSE(UndoAction()->isEnabled());
}

// Undo moves every file of the pass back, logs its summary, refills the list, and
// then has nothing left to undo.
TEST_F(PassAndUndo, UndoTakesTheLastPassBack)
{
    TestDir dir;
    RenameAll(dir, kFiles);
    ASSERT_EQ(Files(dir.path()).count("Pa.jpg"), 1u);
    ASSERT_TRUE(UndoAction()->isEnabled());

    EXPECT_EQ(LinesOf([&] { UndoAction()->trigger(); }),
              std::vector<CString>{Sjis("★元に戻す★ 5個のﾌｧｲﾙ名を戻しました。")});

    EXPECT_EQ(Files(dir.path()), kFiles);
    EXPECT_FALSE(UndoAction()->isEnabled());
    EXPECT_THAT(TakeStages(), Contains(kList1));
    EXPECT_EQ(Column(FileListModel::CurrentName), (std::vector<CString>{"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}));
}

// A file removed since the pass cannot go back: its line names it, the others go
// back and the summary counts them.
TEST_F(PassAndUndo, FileThatCannotGoBackIsNamed)
{
    TestDir dir;
    RenameAll(dir, kFiles);
    std::filesystem::remove(dir.path("Pc.jpg"));
    dir.file("d.jpg", "newcomer");

    const std::vector<CString> lines = LinesOf([&] { UndoAction()->trigger(); });

    const CString prefix = Sjis("ﾌｧｲﾙ名を元に戻せませんでした。 (") + CString(dir.path()) + "\\";
    EXPECT_THAT(lines, testing::UnorderedElementsAre(prefix + Sjis("Pc.jpg) 元のﾌｧｲﾙが見つからないため変更できません。"),
                                                     prefix + Sjis("Pd.jpg) 同じ名前のﾌｧｲﾙが既にあるため変更できません。"),
                                                     Sjis("★元に戻す★ 3個のﾌｧｲﾙ名を戻しました。")));
    EXPECT_EQ(lines.back(), Sjis("★元に戻す★ 3個のﾌｧｲﾙ名を戻しました。"));
    EXPECT_EQ(Files(dir.path()),
              (TreeFiles{{"a.jpg", "a"}, {"b.jpg", "b"}, {"d.jpg", "newcomer"}, {"Pd.jpg", "d"}, {"e.jpg", "e"}}));
}

// After the pass another program moved a renamed file away and saved its own file
// under that name: the undo leaves that file alone and names it, the moved-away file
// stays where that program put it, and only the others count as undone.
TEST_F(PassAndUndo, UndoLeavesAnotherProgramsFileUnderAPassName)
{
    TestDir dir;
    RenameAll(dir, kFiles);
    std::filesystem::rename(dir.path("Pe.jpg"), dir.path("kept elsewhere.jpg"));
    dir.file("Pe.jpg", "another program's");

    const std::vector<CString> lines = LinesOf([&] { UndoAction()->trigger(); });

    EXPECT_EQ(lines, (std::vector<CString>{Sjis("変換の後で置き換えられたか変更されたﾌｧｲﾙなので、元に戻しませんでした。 (")
                                               + dir.path() + "\\Pe.jpg)",
                                           Sjis("★元に戻す★ 4個のﾌｧｲﾙ名を戻しました。")}));
    EXPECT_EQ(Files(dir.path()), (TreeFiles{{"a.jpg", "a"}, {"b.jpg", "b"}, {"c.jpg", "c"}, {"d.jpg", "d"},
                                            {"Pe.jpg", "another program's"}, {"kept elsewhere.jpg", "e"}}));
}

// Raw Shift-JIS names, in the target folder and in a raw folder, come back in their
// very bytes, whether a rule renamed them or the pass only wrote them anew in UTF-8
// (every rule off, which must leave something to undo as well).
TEST_F(PassAndUndo, UndoBringsRawNamesBackInTheirBytes)
{
    auto raw = [](std::string_view utf8) { return std::string(Sjis(utf8)); };
    for (const bool withPrefix : {true, false}) {
        SCOPED_TRACE(withPrefix ? "renamed by a rule" : "only written anew in UTF-8");
        TestDir dir;
        const TreeFiles before = {{raw("テスト.jpg"), "raw"},
                                  {raw("旅行") + "/" + raw("海.jpg"), "raw in raw"},
                                  {"普通.jpg", "utf-8"}};
        for (const auto& [name, content] : before)
            dir.file(name, content);
        if (withPrefix)
            ListWithPrefix(dir.path());
        else
            ListFolder(dir.path());
        Button("IDC_CONVERT")->click();
        TakeStages();
        ASSERT_NE(Files(dir.path()), before);
        ASSERT_TRUE(UndoAction()->isEnabled());

        const std::vector<CString> lines = LinesOf([&] { UndoAction()->trigger(); });

        EXPECT_EQ(lines.back(), Sjis(withPrefix ? "★元に戻す★ 3個のﾌｧｲﾙ名を戻しました。"
                                                : "★元に戻す★ 2個のﾌｧｲﾙ名を戻しました。"));
        EXPECT_EQ(Files(dir.path()), before);
        TakeStages();
    }
}

// A raw name that another program has taken since is never replaced: the file stays
// under its UTF-8 name, is named, and does not count as undone.
TEST_F(PassAndUndo, RawNameTakenSinceIsNotReplaced)
{
    TestDir dir;
    const std::string raw(Sjis("テスト.jpg"));
    dir.file(raw, "repaired");
    ListFolder(dir.path());
    Button("IDC_CONVERT")->click();
    TakeStages();
    dir.file(raw, "newcomer");

    const std::vector<CString> lines = LinesOf([&] { UndoAction()->trigger(); });

    EXPECT_EQ(lines, (std::vector<CString>{Sjis("ﾌｧｲﾙ名を元のShift-JISのﾊﾞｲﾄ列に戻せませんでした。 (") + dir.path()
                                               + "\\" + raw + ")",
                                           Sjis("★元に戻す★ 0個のﾌｧｲﾙ名を戻しました。")}));
    EXPECT_EQ(Files(dir.path()), (TreeFiles{{"テスト.jpg", "repaired"}, {raw, "newcomer"}}));
}

// A swap whose steps after parking the first file are all refused (as another
// program can make them fail): the parked file stays whole under a visible name
// beside its own that says which file it is, the log names it, and undo takes it
// back.
TEST_F(PassAndUndo, FileLeftUnderItsTemporaryNameIsNamedAndGoesBack)
{
    using platform::testing::MoveStep;
    TestDir dir;
    const TreeFiles files = {{"a.jpg", "a"}, {"b.jpg", "b"}};
    for (const auto& [name, content] : files)
        dir.file(name, content);
    Edit("IDC_TARGET_DIR")->setText(QString::fromStdString(dir.path()));
    Rows()->SetRows({{"", "a.jpg", "", "b.jpg"}, {"", "b.jpg", "", "a.jpg"}});
    int renames = 0;
    platform::testing::setMoveFaultHook(
        [&](MoveStep step) { return step == MoveStep::Rename && ++renames > 1 ? EACCES : 0; });

    const std::vector<CString> lines = LinesOf([&] { Button("IDC_CONVERT")->click(); });
    platform::testing::setMoveFaultHook({});

    TreeFiles after = Files(dir.path());
    after.erase("b.jpg");
    ASSERT_EQ(after.size(), 1u);
    const auto& [parked, content] = *after.begin();
    EXPECT_TRUE(parked.starts_with("a.jpg.fylora-swap-")) << parked;
    EXPECT_EQ(content, "a");
    const CString named =
        Sjis("ﾌｧｲﾙを一時的な名前のまま残しました。 (a.jpg → ") + CString(dir.path()) + "\\" + parked + ")";
    EXPECT_THAT(lines, Contains(named));

    TakeStages();
    UndoAction()->trigger();
    EXPECT_EQ(Files(dir.path()), files);
}

TEST_F(PassAndUndo, NothingToUndoAfterAnotherTargetFolderOrAPassThatMovedNothing)
{
    TestDir dir;
    RenameAll(dir, {{"a.jpg", "a"}});
    ASSERT_TRUE(UndoAction()->isEnabled());

    Edit("IDC_TARGET_DIR")->setText(QString::fromStdString(dir.path("other")));
    EXPECT_FALSE(UndoAction()->isEnabled());

    // The rules are off now: the pass changes nothing.
    Edit("IDC_TARGET_DIR")->setText(QString::fromStdString(dir.path()));
    Button("IDC_CONVERT")->click();
    EXPECT_FALSE(UndoAction()->isEnabled());
    EXPECT_EQ(Files(dir.path()), (TreeFiles{{"Pa.jpg", "a"}}));
}

// 中止 in the progress dialog ends the pass after the file in hand; the pass then ends
// as a full one does, no stage runs before it is over, and undo takes back what moved.
TEST_F(PassAndUndo, StopEndsThePassAfterTheFileInHand)
{
    TestDir dir;
    for (const auto& [name, content] : kFiles)
        dir.file(name, content);
    ListWithPrefix(dir.path());
    int renames = 0;
    QString label;
    platform::testing::setMoveFaultHook([&](platform::testing::MoveStep step) {
        if (step == platform::testing::MoveStep::Rename && ++renames == 2) {
            auto* progress = dialog->findChild<QProgressDialog*>(QStringLiteral("IDD_PROGRESS"));
            label = progress->labelText();
            progress->cancel();
            // A stage the pass must not run before it is over.
            Button("IDC_USE_SEQ")->click();
        }
        return 0;
    });

    const std::vector<CString> lines = LinesOf([&] { Button("IDC_CONVERT")->click(); });

    EXPECT_EQ(lines, (std::vector<CString>{Sjis("一括変換を中止しました。"),
                                           Sjis("★一括変換実行★ 2個のﾌｧｲﾙ名を変更しました。")}));
    // The counts are shown every few milliseconds, so the first may still be 0.
    EXPECT_TRUE(label.section(QLatin1Char('\n'), 0, 0).endsWith(QStringLiteral(" / 5 個のﾌｧｲﾙ")))
        << label.toStdString();
    EXPECT_EQ(Files(dir.path()),
              (TreeFiles{{"Pa.jpg", "a"}, {"Pb.jpg", "b"}, {"c.jpg", "c"}, {"d.jpg", "d"}, {"e.jpg", "e"}}));
    EXPECT_FALSE(Control<QCheckBox>("IDC_USE_PREFIX")->isChecked());
    EXPECT_THAT(TakeStages(), Contains(kList1));

    platform::testing::setMoveFaultHook({});
    UndoAction()->trigger();
    EXPECT_EQ(Files(dir.path()), kFiles);
}

// A refill queued just before 変換 waits until the pass is over: the pass's lines
// name the files of the rows it planned, and the refill then shows the disk as the
// pass left it.
TEST_F(PassAndUndo, RefillQueuedBeforeConvertWaitsForThePass)
{
    TestDir dir;
    dir.file("zz.jpg", "z");
    ListWithPrefix(dir.path());
    // The row's file goes, so its rename fails; a refill would list a.jpg in its place.
    std::filesystem::remove(dir.path("zz.jpg"));
    dir.file("a.jpg", "a");
    QueueRefill();

    const std::vector<CString> lines = LinesOf([&] { Button("IDC_CONVERT")->click(); });

    const auto names = [&](const char* name) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const CString& line) { return line.find(name) != CString::npos; });
    };
    EXPECT_EQ(names("zz.jpg"), 1) << testing::PrintToString(lines);
    EXPECT_EQ(names("a.jpg"), 0) << testing::PrintToString(lines);
    EXPECT_EQ(lines.back(), Sjis("★一括変換実行★ 0個のﾌｧｲﾙ名を変更しました。"));
    EXPECT_THAT(TakeStages(), Contains(kList1));
    EXPECT_EQ(Column(FileListModel::CurrentName), std::vector<CString>{"a.jpg"});
    EXPECT_EQ(Files(dir.path()), (TreeFiles{{"a.jpg", "a"}}));
}

// The same for 元に戻す: the refill runs after the undo, not inside it.
TEST_F(PassAndUndo, RefillQueuedBeforeUndoWaitsForTheUndo)
{
    TestDir dir;
    RenameAll(dir, kFiles);
    QueueRefill();

    EXPECT_EQ(LinesOf([&] { UndoAction()->trigger(); }),
              std::vector<CString>{Sjis("★元に戻す★ 5個のﾌｧｲﾙ名を戻しました。")});

    EXPECT_EQ(Files(dir.path()), kFiles);
    EXPECT_THAT(TakeStages(), Contains(kList1));
    EXPECT_EQ(Column(FileListModel::CurrentName), (std::vector<CString>{"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}));
}

// What the progress dialog looks like the moment it appears and the moment it is
// first painted, seen by a filter on every event of the application.
class ProgressWatch : public QObject {
public:
    explicit ProgressWatch(const int& filesStarted)
        : m_filesStarted(filesStarted)
    {
        qApp->installEventFilter(this);
    }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }

    QRect shownAt;
    QString shownWith;
    int paintedAfterFiles = -1;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* progress = qobject_cast<QProgressDialog*>(object);
        if (!progress || progress->objectName() != QStringLiteral("IDD_PROGRESS"))
            return false;
        if (event->type() == QEvent::Show) {
            shownAt = progress->geometry();
            shownWith = progress->labelText();
        }
        if (event->type() == QEvent::Paint && paintedAfterFiles < 0)
            paintedAfterFiles = m_filesStarted;
        return false;
    }

private:
    const int& m_filesStarted;
};

// The progress dialog appears whole: with its counts and what 中止 does, centred on
// the window, painted before the first file moves, and it neither moves nor changes
// its size afterwards, so that a click aimed at 中止 lands on it.
TEST_F(PassAndUndo, ProgressAppearsWholeAndStaysInItsPlace)
{
    TestDir dir;
    for (const auto& [name, content] : kFiles)
        dir.file(name, content);
    ListWithPrefix(dir.path());
    int renames = 0;
    ProgressWatch watch(renames);
    QRect later;
    platform::testing::setMoveFaultHook([&](platform::testing::MoveStep step) {
        if (step == platform::testing::MoveStep::Rename && ++renames == 5)
            later = dialog->findChild<QProgressDialog*>(QStringLiteral("IDD_PROGRESS"))->geometry();
        return 0;
    });

    Button("IDC_CONVERT")->click();

    EXPECT_EQ(watch.paintedAfterFiles, 0);
    EXPECT_TRUE(watch.shownWith.contains(QStringLiteral("中止: 処理中のﾌｧｲﾙの後で止めます。")))
        << watch.shownWith.toStdString();
    EXPECT_EQ(watch.shownAt, later);
    const QPoint offCentre = watch.shownAt.center() - dialog->window()->geometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 2) << offCentre.x() << ", " << offCentre.y();
    EXPECT_EQ(Files(dir.path()).size(), kFiles.size());
}

// A click on 中止 during a pass to another disk is heard while the batch of copies
// is still open, not once that batch is flushed: the pass ends after the file in
// hand, the files copied by then are moved whole, and the rest stay where they are.
TEST_F(PassAndUndo, ClickOnStopDuringAMoveToAnotherDiskEndsAfterTheFileInHand)
{
    TestDir dir;
    TestDir out("/dev/shm");
    struct stat a {}, b {};
    if (stat(dir.path().c_str(), &a) != 0 || stat(out.path().c_str(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "/dev/shm and the temporary folder are one file system";
    TreeFiles files;
    for (int i = 10; i < 30; ++i)
        files["f" + std::to_string(i) + ".jpg"] = "content " + std::to_string(i);
    for (const auto& [name, content] : files)
        dir.file(name, content);
    ListWithPrefix(dir.path());
    Button("IDC_OUT_OTHER")->click();
    Edit("IDC_OUT_DIR")->setText(QString::fromStdString(out.path()));
    TakeStages();
    int renames = 0;
    platform::testing::setMoveFaultHook([&](platform::testing::MoveStep step) {
        if (step != platform::testing::MoveStep::Rename || ++renames != 3)
            return 0;
        // A click as the window system delivers it: queued, and seen only when the
        // pass lets events through. The counts are shown every few milliseconds; the
        // wait makes the next showing due.
        auto* stop = dialog->findChild<QProgressDialog*>(QStringLiteral("IDD_PROGRESS"))->findChild<QPushButton*>();
        const QPoint centre = stop->rect().center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(stop, new QMouseEvent(type, centre, stop->mapToGlobal(centre), Qt::LeftButton,
                                                              type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                               : Qt::NoButton,
                                                              Qt::NoModifier));
        QThread::msleep(40);
        return 0;
    });

    const std::vector<CString> lines = LinesOf([&] { Button("IDC_CONVERT")->click(); });
    platform::testing::setMoveFaultHook({});

    EXPECT_THAT(lines, Contains(Sjis("一括変換を中止しました。")));
    EXPECT_EQ(lines.back(), Sjis("★一括変換実行★ 3個のﾌｧｲﾙ名を変更しました。"));
    TreeFiles moved, stayed = files;
    for (const char* name : {"f10.jpg", "f11.jpg", "f12.jpg"})
        moved["P" + std::string(name)] = stayed.extract(name).mapped();
    EXPECT_EQ(Files(out.path()), moved);
    EXPECT_EQ(Files(dir.path()), stayed);
}


struct RecoveryCase {
    const char* what;
    MessageAnswer answer;
    TreeFiles after;
};

void PrintTo(const RecoveryCase& c, std::ostream* out)
{
    *out << c.what;
}

// A pass killed after its first file: its journal holds the plan and that one move.
class RecoveryAtStart : public PassAndUndo, public testing::WithParamInterface<RecoveryCase> {
public:
    void LeaveAnUnfinishedPass(TestDir& dir)
    {
        std::vector<PlannedMove> plan;
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
            dir.file(name, name);
            plan.push_back({std::uint32_t(plan.size()), CString(dir.path()) + "\\" + name,
                            CString(dir.path()) + "\\P" + name});
        }
        PassJournal journal;
        ASSERT_EQ(journal.Begin(JournalFolder(), PassKind::Rename, dir.path(), plan, {}), 0);
        std::filesystem::rename(dir.path("a.jpg"), dir.path("Pa.jpg"));
        platform::PathResolver paths;
        journal.Done(0, *platform::fileFingerprint(plan[0].destination, paths));
        ASSERT_EQ(journal.Flush(true), 0);
    }
};

TEST_P(RecoveryAtStart, SaysWhatThePassLeftAndSettlesItAsChosen)
{
    const RecoveryCase& c = GetParam();
    TestDir dir;
    LeaveAnUnfinishedPass(dir);
    SetMessageHandler([&](const MessageRequest& request) {
        messages.push_back(request);
        return request.buttons == MessageButtons::YesNoCancel ? c.answer : MessageAnswer::Ok;
    });
    messages.clear();
    Restart();

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_TRUE(messages[0].text.starts_with(Sjis("前回の処理が途中で終わっています。 (対象ﾌｫﾙﾀﾞ: ") + dir.path()
                                             + Sjis(")\n新しい名前になったﾌｧｲﾙ: 1個\n元の名前のままのﾌｧｲﾙ: 2個\n"
                                                    "一時的な名前のﾌｧｲﾙ: 0個\n\n")))
        << messages[0].text;
    EXPECT_EQ(Files(dir.path()), c.after);

    // Only a pass left for later is asked about again; a finished one is the last
    // pass, which undo takes back whole.
    messages.clear();
    Restart();
    EXPECT_EQ(messages.size(), c.answer == MessageAnswer::Cancel ? 1u : 0u);
    EXPECT_EQ(UndoAction()->isEnabled(), c.answer == MessageAnswer::Yes);
    if (c.answer == MessageAnswer::Yes) {
        UndoAction()->trigger();
        EXPECT_EQ(Files(dir.path()), (TreeFiles{{"a.jpg", "a.jpg"}, {"b.jpg", "b.jpg"}, {"c.jpg", "c.jpg"}}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RecoveryAtStart,
    testing::Values(RecoveryCase{"finish", MessageAnswer::Yes, {{"Pa.jpg", "a.jpg"}, {"Pb.jpg", "b.jpg"}, {"Pc.jpg", "c.jpg"}}},
                    RecoveryCase{"takeBack", MessageAnswer::No, {{"a.jpg", "a.jpg"}, {"b.jpg", "b.jpg"}, {"c.jpg", "c.jpg"}}},
                    RecoveryCase{"leave", MessageAnswer::Cancel, {{"Pa.jpg", "a.jpg"}, {"b.jpg", "b.jpg"}, {"c.jpg", "c.jpg"}}}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
