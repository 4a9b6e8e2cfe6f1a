// The main dialog's refresh pipeline as a user drives it: which change starts which
// chain of stages, how bursts of changes coalesce, the file list's selection hook,
// the folder buttons, the dropped Enter and Esc keys and the about item.

#include "MainDlgFixture.h"

#include "StructView.h"

#include "TestDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <gmock/gmock.h>

#include <functional>

namespace {

// One row of the trigger table. The change receives the fixture as an argument, so its lambda
// needs no captures, and the chain is compared for equality, so a missing, repeated or swapped
// stage fails the case.
struct TriggerCase {
    const char* what;
    std::function<void(MainDlgTest&)> change;
    std::vector<Stage> chain;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TriggerCase; a failing case then prints its label instead of raw bytes.
void PrintTo(const TriggerCase& c, std::ostream* out)
{
    *out << c.what;
}

// With a file selected and analysed, every change runs exactly the stages that depend
// on it, in order, each once.
class Triggers : public MainDlgTest, public testing::WithParamInterface<TriggerCase> {};

TEST_P(Triggers, RunTheStagesThatDependOnTheChange)
{
    SelectFile("photo_001.jpg");
    // Everything recorded from here on counts towards the chain, so the check relies on SelectFile
    // leaving no stage of its own behind.
    GetParam().change(*this);
    EXPECT_EQ(TakeStages(), GetParam().chain);
}

// A chain begins at the first stage that the change affects: a delimiter alters the analysis and
// runs three stages, a prefix leaves the analysis alone and runs two, an output setting runs only
// the result list. A row selection runs the same three stages as a delimiter, but in their 0 form.
INSTANTIATE_TEST_SUITE_P(
    Controls, Triggers,
    testing::Values(
        TriggerCase{"extensions", [](MainDlgTest& t) { t.Edit("IDC_EXTENSIONS")->setText("jpg"); }, {kList1}},
        TriggerCase{"no subfolders", [](MainDlgTest& t) { t.Button("IDC_NO_SUBDIRS")->click(); }, {kList1}},
        TriggerCase{"refresh", [](MainDlgTest& t) { t.Button("IDC_REFRESH")->click(); }, {kList1}},
        TriggerCase{"standard delimiters", [](MainDlgTest& t) { t.Edit("IDC_STD_DELIMS")->setText("_"); },
                    {kAnalysis1, kPreview1, kResultList1}},
        // A refused text still recomputes, with the corrected field.
        TriggerCase{"refused delimiter", [](MainDlgTest& t) { t.Edit("IDC_MARK_DELIM")->setText("abcd"); },
                    {kAnalysis1, kPreview1, kResultList1}},
        TriggerCase{"sequence number", [](MainDlgTest& t) { t.Button("IDC_USE_SEQ")->click(); },
                    {kPreview1, kResultList1}},
        TriggerCase{"prefix", [](MainDlgTest& t) { t.Button("IDC_USE_PREFIX")->click(); },
                    {kPreview1, kResultList1}},
        TriggerCase{"replacement", [](MainDlgTest& t) { t.Edit("IDC_REPLACE_TEXT")->setText("+"); },
                    {kPreview1, kResultList1}},
        TriggerCase{"output mode", [](MainDlgTest& t) { t.Button("IDC_OUT_OTHER")->click(); }, {kResultList0}},
        TriggerCase{"output folder", [](MainDlgTest& t) { t.Edit("IDC_OUT_DIR")->setText("out"); }, {kResultList0}},
        TriggerCase{"row selection",
                    [](MainDlgTest& t) {
                        // The selection needs another row to move to, since selecting an already
                        // selected row changes nothing. The insertion itself must start no stage,
                        // or the chain would be longer than the three expected.
                        t.Rows()->InsertRow(1, {"", "b.txt", "", ""});
                        t.ListView()->selectRow(1);
                    },
                    {kAnalysis0, kPreview0, kResultList0}}));

TEST_F(MainDlgTest, DigitsOutOfRangeRecomputeOnce)
{
    SelectFile("photo_001.jpg");
    Button("IDC_USE_SEQ")->click();
    // Drops the stages the click started, so that the check below sees only those of the digits
    // edit.
    TakeStages();
    // The stages read "25" as 10; the one that corrects the box starts nothing more.
    Edit("IDC_DIGITS")->setText(QStringLiteral("25"));
    EXPECT_EQ(TakeStages(), (std::vector<Stage>{kPreview1, kResultList1}));
    // Read after TakeStages because a stage makes the correction: the box holds "25" until the
    // chain has run.
    EXPECT_EQ(Edit("IDC_DIGITS")->text(), QStringLiteral("10"));
}

TEST_F(MainDlgTest, QuickKeystrokesRunEachStageOnce)
{
    SelectFile("photo_001.jpg");
    Button("IDC_USE_PREFIX")->click();
    Button("IDC_PREFIX_CUSTOM")->click();
    TakeStages();
    // Counted after the stages of the two clicks have run, because stages write log lines too.
    const int linesBefore = Log()->count();

    QTest::keyClicks(Edit("IDC_PREFIX_TEXT"), QStringLiteral("abcde"));

    // Five letters change the text five times. A chain for each would give ten stages; coalesced,
    // they give two.
    EXPECT_EQ(TakeStages(), (std::vector<Stage>{kPreview1, kResultList1}));
    // Asserted rather than expected, because the lines below fetch items at these two positions.
    ASSERT_EQ(Log()->count(), linesBefore + 2);
    EXPECT_EQ(qttext::toCp932(Log()->item(linesBefore)->text()), Sjis("変換後のﾌｧｲﾙ名構成ﾌﾟﾚﾋﾞｭｰを更新しました。"));
    EXPECT_EQ(qttext::toCp932(Log()->item(linesBefore + 1)->text()), Sjis("変換後のﾌｧｲﾙ名一覧を更新しました。"));
}

TEST_F(MainDlgTest, FirstChainAnalysesTheEmptyListAndEndsAtThePreview)
{
    // The fixture let the start-up chain run; a fresh dialog shows what it did.
    dialog = std::make_unique<CFyloraDlg>();
    // The recorder sees only events delivered after it is installed, so this works as long as the
    // constructor merely queues the start-up chain and leaves it to run later.
    dialog->installEventFilter(&recorder);
    EXPECT_EQ(TakeStages(), (std::vector<Stage>{kAnalysis1, kPreview1}));
    // Two stages ran but only one line appears: with an empty list the analysis reports itself and
    // the preview stays silent.
    ASSERT_EQ(Log()->count(), 1);
    EXPECT_EQ(qttext::toCp932(Log()->item(0)->text()), Sjis("現在のﾌｧｲﾙ名構成解析を更新しました。"));
}

TEST_F(MainDlgTest, StagesShowTheAnalysedAndTheConvertedName)
{
    SelectFile("photo_001.jpg");
    Button("IDC_USE_SEQ")->click();
    Edit("IDC_DIGITS")->setText(QStringLiteral("3"));
    TakeStages();

    const NameRecord& parsed = Control<CStructView>("IDC_PARSE_PREVIEW")->GetRecord();
    EXPECT_EQ(FieldText(parsed.elements[0]), "photo");
    EXPECT_EQ(FieldText(parsed.elements[1]), "001");
    EXPECT_EQ(FieldText(parsed.ext), "jpg");
    const NameRecord& converted = Control<CStructView>("IDC_RESULT_PREVIEW")->GetRecord();
    // The sequence number is held apart from the name's own digits: its width is 3 and its value
    // 0, while "001" remains element 2.
    EXPECT_EQ(SeqDigits(converted), 3);
    EXPECT_EQ(converted.seqNumber, 0);
    EXPECT_EQ(FieldText(converted.elements[1]), "001");
}

TEST_F(MainDlgTest, NoSelectedRowAnalysesTheFirstRow)
{
    Rows()->InsertRow(0, {"", "first.txt", "", ""});
    Rows()->InsertRow(1, {"", "second.txt", "", ""});
    Edit("IDC_STD_DELIMS")->setText(QStringLiteral("_"));
    // Selecting row 0 inside the analysis restarts it once more, so a second chain
    // runs beside the rest of the first.
    const std::vector<Stage> stages = TakeStages();
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages.front(), kAnalysis1);
    // The two chains may interleave, so only the first stage has a fixed place; beyond that, each
    // of the six must occur exactly once.
    EXPECT_THAT(stages, testing::UnorderedElementsAre(kAnalysis1, kPreview1, kResultList1, kAnalysis0, kPreview0,
                                                      kResultList0));
    EXPECT_TRUE(ListView()->selectionModel()->isRowSelected(0, QModelIndex()));
    EXPECT_EQ(FieldText(Control<CStructView>("IDC_PARSE_PREVIEW")->GetRecord().name), "first.txt");
}

TEST_F(MainDlgTest, SelectionStartsTheAnalysisOnlyWhenARowGainsAState)
{
    for (int row = 0; row < 50; ++row)
        Rows()->InsertRow(row, {"", "f" + std::to_string(row) + ".txt", "", ""});
    ListView()->selectAll();
    // Fifty rows gain the selected state in one go, yet a single chain runs.
    EXPECT_EQ(TakeStages(), (std::vector<Stage>{kAnalysis0, kPreview0, kResultList0}));

    // Clears the current index as well as the selection, so rows only lose states here and nothing
    // may start.
    ListView()->selectionModel()->clear();
    EXPECT_EQ(TakeStages(), std::vector<Stage>{});

    // NoUpdate moves the focus to row 7 without selecting it, which shows that gaining the focus
    // alone is enough.
    ListView()->selectionModel()->setCurrentIndex(Rows()->index(7, 0), QItemSelectionModel::NoUpdate);
    EXPECT_EQ(TakeStages().front(), kAnalysis0);

    // A row that loses the focus but stays selected is left with a state.
    ListView()->selectionModel()->select(Rows()->index(7, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    TakeStages();
    ListView()->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    // What counts is the state a row ends up with: row 7 goes from focused and selected to
    // selected only and still starts a chain, whereas the clear above left rows with no state and
    // started none.
    EXPECT_EQ(TakeStages(), (std::vector<Stage>{kAnalysis0, kPreview0, kResultList0}));
}

TEST_F(MainDlgTest, CancelledPickerChangesNothing)
{
    for (const char* button : {"IDC_TARGET_BROWSE", "IDC_OUT_BROWSE"}) {
        SCOPED_TRACE(button);
        Button("IDC_OUT_OTHER")->click();
        Edit("IDC_TARGET_DIR")->setText(QStringLiteral("/nowhere"));
        Edit("IDC_OUT_DIR")->setText(QStringLiteral("/nowhere"));
        TakeStages();
        // An empty answer stands for a cancelled picker.
        pickerAnswer.reset();

        Button(button)->click();

        ASSERT_EQ(pickerRequests.size(), 1u);
        EXPECT_EQ(pickerRequests[0].title, QStringLiteral("ﾌｫﾙﾀﾞを選択して下さい"));
        EXPECT_EQ(Edit("IDC_TARGET_DIR")->text(), QStringLiteral("/nowhere"));
        EXPECT_EQ(Edit("IDC_OUT_DIR")->text(), QStringLiteral("/nowhere"));
        EXPECT_EQ(TakeStages(), std::vector<Stage>{});
        // Both buttons share this list, so without clearing it the second pass would find two
        // requests.
        pickerRequests.clear();
    }
}

TEST_F(MainDlgTest, ChosenFolderFillsTheBoxAndRefreshes)
{
    TestDir folder;
    Edit("IDC_TARGET_DIR")->setText(QString::fromStdString(folder.path()));
    pickerAnswer = QString::fromStdString(folder.path("写真"));
    Button("IDC_TARGET_BROWSE")->click();
    ASSERT_EQ(pickerRequests.size(), 1u);
    EXPECT_EQ(pickerRequests[0].startFolder, QString::fromStdString(folder.path()));
    EXPECT_EQ(Edit("IDC_TARGET_DIR")->text(), *pickerAnswer);
    // Nothing was drained since the box was filled by hand, so this one stage has to cover both
    // the typed folder and the picked one.
    EXPECT_EQ(TakeStages(), std::vector<Stage>{kList1});

    Button("IDC_OUT_OTHER")->click();
    TakeStages();
    pickerAnswer = QStringLiteral("/tmp/out");
    Button("IDC_OUT_BROWSE")->click();
    EXPECT_EQ(Edit("IDC_OUT_DIR")->text(), *pickerAnswer);
    EXPECT_EQ(TakeStages(), std::vector<Stage>{kResultList0});
}

// Records the key presses that reach a widget.
class KeyRecorder : public QObject {
public:
    std::vector<int> keys;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys.push_back(static_cast<QKeyEvent*>(event)->key());
        // Returning false lets the event travel on, so recording does not itself keep a key from
        // the widget.
        return false;
    }
};

TEST_F(MainDlgTest, EnterAndEscNeverReachTheDialogOrItsControls)
{
    dialog->show();
    Rows()->InsertRow(0, {"", "a.txt", "", ""});
    QLineEdit* extensions = Edit("IDC_EXTENSIONS");
    extensions->setText(QStringLiteral("jpg"));

    for (QWidget* target : {static_cast<QWidget*>(dialog.get()), static_cast<QWidget*>(extensions),
                            static_cast<QWidget*>(ListView())}) {
        KeyRecorder reached;
        // Qt runs an object's filters latest first, so this one sees a key before any filter the
        // dialog put on the same widget. To leave it empty, keys must be stopped earlier, as an
        // application-wide filter can do.
        target->installEventFilter(&reached);
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(target, key);
        target->removeEventFilter(&reached);
        EXPECT_TRUE(reached.keys.empty()) << target->objectName().toStdString();
    }
    // By default QDialog closes on Esc, so a key that slipped through would show here as well.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(extensions->text(), QStringLiteral("jpg"));

    // Every other key still arrives.
    QTest::keyClick(extensions, Qt::Key_A);
    // Also proves that simulated keys do arrive, without which the empty recordings above would
    // mean nothing.
    EXPECT_EQ(extensions->text(), QStringLiteral("jpga"));
}

TEST_F(MainDlgTest, AboutItemOpensTheAboutBoxWhichEscCloses)
{
    QAction* about = nullptr;
    for (QAction* menu : dialog->findChild<QMenuBar*>()->actions()) {
        for (QAction* item : menu->menu()->actions()) {
            if (item->text() == QStringLiteral("Fylora のﾊﾞｰｼﾞｮﾝ情報(&A)..."))
                about = item;
        }
    }
    ASSERT_NE(about, nullptr);

    QString title;
    bool iconShown = false;
    bool closedByEsc = false;
    // Armed before the trigger below, which blocks while the about box is open; the timer then
    // fires inside the box's own event loop. If no box is up, the early return leaves the defaults
    // and the checks at the end fail.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        title = box->windowTitle();
        const auto* icon = box->findChild<QLabel*>(QStringLiteral("iconLabel"));
        iconShown = icon && !icon->pixmap().isNull();
        QTest::keyClick(box, Qt::Key_Escape);
        // Noted before the close that follows, which is only there to keep the test from hanging
        // if Esc had no effect.
        closedByEsc = !box->isVisible();
        box->close();
    });
    dialog->show();
    about->trigger();

    EXPECT_EQ(title, QStringLiteral("Fyloraのﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_TRUE(iconShown);
    EXPECT_TRUE(closedByEsc);
}

TEST_F(MainDlgTest, CloseBoxEndsTheDialog)
{
    // Queued because exec() blocks until the dialog closes; if closing did not end its loop, the
    // test would hang instead of reaching the check.
    QTimer::singleShot(0, dialog.get(), [this] { dialog->close(); });
    dialog->exec();
    EXPECT_FALSE(dialog->isVisible());
}

} // namespace
