// The undo of the last pass (編集 > 元に戻す) and the progress dialog of a pass with
// its 中止, through the real dialog on real folder trees.

#include "MainDlgFixture.h"

#include "PassProgress.h"
#include "TestDir.h"
#include "TreeContents.h"

#include "platform/movefaults.h"

#include <QAction>
#include <QCheckBox>
#include <QMenuBar>
#include <QProgressDialog>

#include <gmock/gmock.h>

#include <filesystem>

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

    // Runs an action and hands back the status lines it added at once.
    std::vector<CString> LinesOf(const std::function<void()>& action)
    {
        const int first = Log()->count();
        action();
        return LogFrom(first);
    }
};

TEST_F(PassAndUndo, EditMenuSitsBesideHelpAndStartsDisabled)
{
    const QList<QAction*> menus = dialog->findChild<QMenuBar*>()->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("編集(&E)"));
    EXPECT_EQ(menus[1]->text(), QStringLiteral("ﾍﾙﾌﾟ(&H)"));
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
    EXPECT_THAT(lines, testing::UnorderedElementsAre(prefix + "Pc.jpg)", prefix + "Pd.jpg)",
                                                     Sjis("★元に戻す★ 3個のﾌｧｲﾙ名を戻しました。")));
    EXPECT_EQ(lines.back(), Sjis("★元に戻す★ 3個のﾌｧｲﾙ名を戻しました。"));
    EXPECT_EQ(Files(dir.path()),
              (TreeFiles{{"a.jpg", "a"}, {"b.jpg", "b"}, {"d.jpg", "newcomer"}, {"Pd.jpg", "d"}, {"e.jpg", "e"}}));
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
    EXPECT_TRUE(label.endsWith(QStringLiteral(" / 5 個のﾌｧｲﾙ"))) << label.toStdString();
    EXPECT_EQ(Files(dir.path()),
              (TreeFiles{{"Pa.jpg", "a"}, {"Pb.jpg", "b"}, {"c.jpg", "c"}, {"d.jpg", "d"}, {"e.jpg", "e"}}));
    EXPECT_FALSE(Control<QCheckBox>("IDC_USE_PREFIX")->isChecked());
    EXPECT_THAT(TakeStages(), Contains(kList1));

    platform::testing::setMoveFaultHook({});
    UndoAction()->trigger();
    EXPECT_EQ(Files(dir.path()), kFiles);
}

} // namespace
