// 編集 > 変換の履歴 through the real window: the kept passes are listed, and an older
// one goes back without the file a later pass renamed again, which the log names.

#include "MainDlgFixture.h"

#include "FixedText.h"

#include "PassProgress.h"
#include "TestDir.h"
#include "TreeContents.h"

#include "engine/JournaledRun.h"
#include "engine/PassHistory.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <gmock/gmock.h>

namespace {

// Ignores the result of each move, since the test judges the later pass only by the beginError it
// returns and by the files on disk.
class Quiet final : public RenameObserver {
public:
    void moveFinished(std::size_t, platform::MoveResult) override {}
};

class PassHistoryWindow : public MainDlgTest {
public:
    void SetUp() override
    {
        MainDlgTest::SetUp();
        // The delay is set through a static call and so outlives this test, which is why TearDown
        // puts 500 ms back.
        PassProgress::SetDelay(std::chrono::milliseconds(0));
    }
    void TearDown() override
    {
        PassProgress::SetDelay(std::chrono::milliseconds(500));
        MainDlgTest::TearDown();
    }
};

TEST_F(PassHistoryWindow, TakesAnOlderPassBackWithoutTheFileALaterPassRenamed)
{
    TestDir dir;
    dir.file("a.jpg", "a");
    dir.file("b.jpg", "b");
    ListFolder(dir.path());
    Button("IDC_USE_PREFIX")->click();
    Button("IDC_PREFIX_CUSTOM")->click();
    Edit("IDC_PREFIX_TEXT")->setText(QStringLiteral("P"));
    TakeStages();
    Button("IDC_CONVERT")->click();
    // Runs the stages the pass has queued, so that none of them is still waiting when the later
    // pass moves a file.
    TakeStages();
    ASSERT_EQ(Files(dir.path()), (TreeFiles{{"Pa.jpg", "a"}, {"Pb.jpg", "b"}}));

    // A later pass, as another run of the program made it, renames Pa.jpg again.
    const CString target = PassHistory(JournalFolder()).at(0).targetDir;
    // Pb.jpg is left out of the later plan, so the older pass still has one file that can go back.
    const std::vector<ListRow> rows = {{"", "Pa.jpg", "", "Qa.jpg"}};
    const std::vector<PlannedMove> later = BuildRenamePlan(rows, {target, ""});
    Quiet quiet;
    // Journals into the folder the window reads, which is how a pass made outside the dialog gets
    // into its history.
    ASSERT_EQ(RunJournaledPlan(JournalFolder(), PassKind::Rename, target, later, SourcesWithRawNames(later), quiet)
                  .beginError,
              0);

    const int logStart = Log()->count();
    bool shown = false;
    // Queued before the trigger below, because that call does not return while the modal history
    // window is open; the timer fires inside that window's event loop.
    QTimer::singleShot(0, dialog.get(), [&] {
        QWidget* history = QApplication::activeModalWidget();
        ASSERT_TRUE(history);
        EXPECT_EQ(history->objectName(), QStringLiteral("IDD_HISTORY"));
        auto* list = history->findChild<QTableView*>(QStringLiteral("IDC_HISTORY_LIST"));
        auto* takeBack = history->findChild<QPushButton*>(QStringLiteral("IDC_HISTORY_UNDO"));
        ASSERT_TRUE(list && takeBack);
        QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
        QAbstractItemModel* model = list->model();
        ASSERT_EQ(model->rowCount(), 2);
        // The newest pass comes first: row 0 is the later one with its 1 file, row 1 the older one
        // with 2.
        EXPECT_EQ(model->index(0, 2).data().toString(), QStringLiteral("1"));
        EXPECT_EQ(model->index(1, 2).data().toString(), QStringLiteral("2"));
        EXPECT_EQ(model->index(1, 1).data().toString(), qttext::toQString(target));
        EXPECT_FALSE(takeBack->isEnabled());

        list->selectRow(1);
        ASSERT_TRUE(takeBack->isEnabled());
        takeBack->click();
        // A pass taken back keeps its row and is marked as done, and selecting it again does not
        // offer it a second time.
        EXPECT_EQ(model->rowCount(), 2);
        EXPECT_EQ(model->index(1, 3).data().toString(), QStringLiteral("済"));
        list->selectRow(1);
        EXPECT_FALSE(takeBack->isEnabled());
        shown = true;
        // Closing ends the modal loop and lets the trigger return.
        history->close();
    });
    Control<QAction>("ID_EDIT_HISTORY")->trigger();
    TakeStages();
    // An ASSERT that fails in the lambda leaves only the lambda, so this flag proves that it ran
    // to its end.
    ASSERT_TRUE(shown);

    // a.jpg became Pa.jpg and then Qa.jpg, so it stays; b.jpg became only Pb.jpg and gets its name
    // back.
    EXPECT_EQ(Files(dir.path()), (TreeFiles{{"Qa.jpg", "a"}, {"b.jpg", "b"}}));
    // The line names the file as the older pass left it, Pa.jpg, not by its present name Qa.jpg.
    EXPECT_THAT(LogFrom(logStart),
                testing::Contains(Cp932("後の変換で名前が変わったﾌｧｲﾙなので、元に戻しませんでした。 (") + target +
                                  "\\Pa.jpg)"));
}

} // namespace
