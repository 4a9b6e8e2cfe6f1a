// The converted list marks the rows that 変換 would not rename, in red with the
// reason as a tooltip and one status line of their count; and the pass then renames
// rows that wait for each other.

#include "MainDlgFixture.h"

#include "TestDir.h"
#include "TreeContents.h"

#include <QColor>

namespace {

class RowMarksInTheList : public MainDlgTest {
public:
    QVariant Cell(int row, int role) { return Rows()->data(Rows()->index(row, FileListModel::ConvertedName), role); }
};

TEST_F(RowMarksInTheList, FailingRowsAreRedWithTheirReason)
{
    TestDir dir;
    TestDir out;
    dir.file("a/x.jpg", "ax");
    dir.file("a/y.jpg", "ay");
    dir.file("b/x.jpg", "bx");
    out.file("y.jpg", "out");
    ListFolder(dir.path());
    const int before = Log()->count();
    Button("IDC_OUT_OTHER")->click();
    Edit("IDC_OUT_DIR")->setText(QString::fromStdString(out.path()));
    TakeStages();

    EXPECT_EQ(LogFrom(before), (std::vector<CString>{Sjis("変換後のﾌｧｲﾙ名一覧を更新しました。"),
                                                     Sjis("変換できないﾌｧｲﾙが2個あります。(赤い行)")}));
    EXPECT_FALSE(Cell(0, Qt::ForegroundRole).isValid());
    EXPECT_FALSE(Cell(0, Qt::ToolTipRole).isValid());
    EXPECT_EQ(Cell(1, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(Cell(1, Qt::ToolTipRole).toString(), QStringLiteral("同じ名前のﾌｧｲﾙが既にあるため変更できません。"));
    EXPECT_EQ(Cell(2, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(Cell(2, Qt::ToolTipRole).toString(), QStringLiteral("上の行と同じﾌｧｲﾙ名になるため変更できません。"));

    // Back in their own folders nothing fails, and the extra line is not written.
    const int again = Log()->count();
    Button("IDC_OUT_SAME")->click();
    TakeStages();
    EXPECT_EQ(LogFrom(again), std::vector<CString>{Sjis("変換後のﾌｧｲﾙ名一覧を更新しました。")});
    EXPECT_FALSE(Cell(1, Qt::ForegroundRole).isValid());
    EXPECT_EQ(Files(dir.path()), (TreeFiles{{"a/x.jpg", "ax"}, {"a/y.jpg", "ay"}, {"b/x.jpg", "bx"}}));
}

// A folder in the way is called a folder; an output folder that 変換 offers to make
// marks nothing red, and says where the rows go.
TEST_F(RowMarksInTheList, TooltipsSayWhatIsInTheWayAndWhatWillBeMade)
{
    TestDir dir;
    TestDir out;
    dir.file("x.jpg", "x");
    dir.file("y.jpg", "y");
    out.folder("y.jpg");
    ListFolder(dir.path());
    Button("IDC_OUT_OTHER")->click();
    Edit("IDC_OUT_DIR")->setText(QString::fromStdString(out.path()));
    TakeStages();

    EXPECT_FALSE(Cell(0, Qt::ForegroundRole).isValid());
    EXPECT_EQ(Cell(1, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(Cell(1, Qt::ToolTipRole).toString(), QStringLiteral("同じ名前のﾌｫﾙﾀﾞが既にあるため変更できません。"));

    const int before = Log()->count();
    Edit("IDC_OUT_DIR")->setText(QString::fromStdString(out.path("new")));
    TakeStages();
    EXPECT_EQ(LogFrom(before), std::vector<CString>{Sjis("変換後のﾌｧｲﾙ名一覧を更新しました。")});
    for (int row = 0; row < 2; ++row) {
        EXPECT_FALSE(Cell(row, Qt::ForegroundRole).isValid());
        EXPECT_EQ(Cell(row, Qt::ToolTipRole).toString(), QStringLiteral("出力先のﾌｫﾙﾀﾞがないため、変換の時に作成します。"));
    }
    EXPECT_EQ(Files(dir.path()), (TreeFiles{{"x.jpg", "x"}, {"y.jpg", "y"}}));
}

// A selected row is drawn in the selection's own text colour, which hides the red of
// its mark; the sign beside its new name keeps the mark in sight.
TEST_F(RowMarksInTheList, ASelectedFailingRowStillShowsItsMark)
{
    TestDir dir;
    TestDir out;
    dir.file("a/x.jpg", "ax");
    dir.file("b/x.jpg", "bx");
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    ListFolder(dir.path());
    Button("IDC_OUT_OTHER")->click();
    Edit("IDC_OUT_DIR")->setText(QString::fromStdString(out.path()));
    TakeStages();
    ListView()->selectRow(1);
    TakeStages();
    ASSERT_TRUE(ListView()->selectionModel()->isRowSelected(1, {}));
    ASSERT_EQ(Rows()->Mark(1), RowMark::SameDestination);

    // Red as the mark is drawn, far from the selection's colours and from black text.
    const auto redPixels = [&](int row) {
        const QRect cell = ListView()->visualRect(Rows()->index(row, FileListModel::ConvertedName));
        const QImage shown = ListView()->viewport()->grab(cell).toImage();
        int count = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QColor pixel = shown.pixelColor(x, y);
                count += pixel.red() > 200 && pixel.green() < 80 && pixel.blue() < 80;
            }
        }
        return count;
    };
    EXPECT_GE(redPixels(1), 20);
    EXPECT_EQ(redPixels(0), 0);
}

// A row that the pass cannot rename gets the words of its red mark in its line (a
// folder in the way called a folder), with the folder the file stays in.
TEST_F(RowMarksInTheList, PassTellsEachFailureInTheWordsOfItsMark)
{
    TestDir dir;
    TestDir out;
    dir.file("a/x.jpg", "ax");
    dir.file("a/y.jpg", "ay");
    dir.file("b/x.jpg", "bx");
    dir.file("c/z.jpg", "cz");
    out.file("y.jpg", "out");
    out.folder("z.jpg");
    ListFolder(dir.path());
    Button("IDC_OUT_OTHER")->click();
    Edit("IDC_OUT_DIR")->setText(QString::fromStdString(out.path()));
    TakeStages();
    const auto line = [&](const char* name, int row, const char* folder) {
        return Sjis("ﾌｧｲﾙ名の変更に失敗しました。 (") + name + ") " +
               qttext::toCp932(Cell(row, Qt::ToolTipRole).toString()) + Sjis(" ﾌｫﾙﾀﾞ: ") + dir.path() + folder;
    };
    const std::vector<CString> expected = {line("y.jpg", 1, "\\a"), line("x.jpg", 2, "\\b"),
                                           line("z.jpg", 3, "\\c"),
                                           Sjis("★一括変換実行★ 1個のﾌｧｲﾙ名を変更しました。")};
    const int before = Log()->count();

    Button("IDC_CONVERT")->click();

    EXPECT_EQ(LogFrom(before), expected);
    EXPECT_EQ(Files(dir.path()), (TreeFiles{{"a/y.jpg", "ay"}, {"b/x.jpg", "bx"}, {"c/z.jpg", "cz"}}));
    EXPECT_EQ(Files(out.path()), (TreeFiles{{"x.jpg", "ax"}, {"y.jpg", "out"}}));
}

// Rows that swap their names, and a row whose destination another row frees, all
// move; the list read back shows them under their new names.
TEST_F(RowMarksInTheList, PassRenamesRowsThatWaitForEachOther)
{
    TestDir dir;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        dir.file(name, name);
    Edit("IDC_TARGET_DIR")->setText(QString::fromStdString(dir.path()));
    Rows()->SetRows({{"", "a.jpg", "", "b.jpg"}, {"", "b.jpg", "", "a.jpg"}, {"", "c.jpg", "", "d.jpg"},
                     {"", "d.jpg", "", "e.jpg"}});
    const int before = Log()->count();

    Button("IDC_CONVERT")->click();

    EXPECT_EQ(LogFrom(before), std::vector<CString>{Sjis("★一括変換実行★ 4個のﾌｧｲﾙ名を変更しました。")});
    EXPECT_EQ(Files(dir.path()),
              (TreeFiles{{"a.jpg", "b.jpg"}, {"b.jpg", "a.jpg"}, {"d.jpg", "c.jpg"}, {"e.jpg", "d.jpg"}}));
}

} // namespace
