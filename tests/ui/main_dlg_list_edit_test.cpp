// The buttons that edit the file list without touching a file: 削除, ▲ and ▼. They
// move whole rows, keep blocks of selected rows together, and restart the analysis
// only through the selection they leave.

#include "MainDlgFixture.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

class ListEdit : public MainDlgTest {
public:
    // One row per letter, named after it.
    void Fill(const std::string& tags)
    {
        std::vector<FileListModel::Row> rows;
        for (const char tag : tags)
            rows.push_back({"\\" + std::string(1, tag), std::string(1, tag) + ".jpg", "", ""});
        Rows()->SetRows(std::move(rows));
    }

    // Gives the list exactly this selection (and current row, unless -1) and lets the
    // chains that starts run. The analysis selects the first row when none is
    // selected, so an empty selection is made only once that has run.
    void Select(const std::vector<int>& rows, int current)
    {
        QItemSelectionModel* selection = ListView()->selectionModel();
        if (current >= 0)
            selection->setCurrentIndex(Rows()->index(current, 0), QItemSelectionModel::NoUpdate);
        TakeStages();
        QItemSelection wanted;
        for (const int row : rows)
            wanted.select(Rows()->index(row, 0), Rows()->index(row, 0));
        selection->select(wanted, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        TakeStages();
        // Output texts of their own, written after the stages, so that a move that
        // left them behind would show.
        for (int row = 0; row < Rows()->rowCount(); ++row) {
            const CString tag = Rows()->RowAt(row)[FileListModel::CurrentName].substr(0, 1);
            Rows()->SetText(row, FileListModel::OutputPath, "\\out" + tag);
            Rows()->SetText(row, FileListModel::ConvertedName, "new" + tag + ".jpg");
            m_before[tag] = Rows()->RowAt(row);
        }
    }

    // The letters of the rows in list order; each row must still hold all four texts
    // it held when it was selected.
    std::string Tags()
    {
        std::string tags;
        for (int row = 0; row < Rows()->rowCount(); ++row) {
            const FileListModel::Row& texts = Rows()->RowAt(row);
            const CString tag = texts[FileListModel::CurrentName].substr(0, 1);
            EXPECT_EQ(texts, m_before[tag]) << "row " << row;
            tags += tag;
        }
        return tags;
    }

    std::vector<int> SelectedRows()
    {
        std::vector<int> rows;
        for (const QModelIndex& index : ListView()->selectionModel()->selectedRows())
            rows.push_back(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }

private:
    std::map<CString, FileListModel::Row> m_before;
};

const std::vector<Stage> kSelectionChain = {kAnalysis0, kPreview0, kResultList0};

struct MoveCase {
    const char* what;
    const char* button;
    std::string rows;
    std::vector<int> selected;
    std::string after;
    std::vector<int> selectedAfter;
};

void PrintTo(const MoveCase& c, std::ostream* out)
{
    *out << c.what;
}

class Moves : public ListEdit, public testing::WithParamInterface<MoveCase> {};

// A move keeps a block of selected rows together, carries all four texts, selects the
// rows at their new places (which recomputes the views) and logs nothing; a move that
// would push the topmost or bottom-most row out of the list moves nothing at all.
TEST_P(Moves, MoveSelectedBlocksOnePlace)
{
    const MoveCase& c = GetParam();
    Fill(c.rows);
    Select(c.selected, -1);
    const int logLines = Log()->count();

    Button(c.button)->click();

    EXPECT_EQ(Tags(), c.after);
    EXPECT_EQ(SelectedRows(), c.selectedAfter);
    const bool moved = c.after != c.rows;
    EXPECT_EQ(TakeStages(), moved ? kSelectionChain : std::vector<Stage>{});
    // A move logs nothing of its own; the stages it starts log their lines.
    if (!moved) {
        EXPECT_EQ(Log()->count(), logLines);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, Moves,
    testing::Values(MoveCase{"block up", "IDC_MOVE_UP", "ABCD", {1, 2}, "BCAD", {0, 1}},
                    MoveCase{"block down", "IDC_MOVE_DOWN", "ABCD", {1, 2}, "ADBC", {2, 3}},
                    MoveCase{"up with the first row selected", "IDC_MOVE_UP", "ABCD", {0, 2}, "ABCD", {0, 2}},
                    MoveCase{"down with the last row selected", "IDC_MOVE_DOWN", "ABCD", {1, 3}, "ABCD", {1, 3}},
                    MoveCase{"up with nothing selected", "IDC_MOVE_UP", "ABCD", {}, "ABCD", {}},
                    MoveCase{"down with nothing selected", "IDC_MOVE_DOWN", "ABCD", {}, "ABCD", {}},
                    MoveCase{"two blocks up", "IDC_MOVE_UP", "ABCDEF", {1, 3, 4}, "BADECF", {0, 2, 3}},
                    MoveCase{"two blocks down", "IDC_MOVE_DOWN", "ABCDEF", {0, 2, 3}, "BAECDF", {1, 3, 4}}));

struct RemoveCase {
    const char* what;
    std::vector<int> selected;
    int current;
    std::string after;
    std::vector<int> selectedAfter;
    const char* line;
};

void PrintTo(const RemoveCase& c, std::ostream* out)
{
    *out << c.what;
}

class Removal : public ListEdit, public testing::WithParamInterface<RemoveCase> {};

// The selected rows go, the count is logged (0 included), and the row that took the
// first removed row's place is selected, which recomputes the views. When no row took
// that place, nothing is selected and nothing recomputes, even though the current row
// was among those removed.
TEST_P(Removal, RemovesTheSelectedRowsAndSelectsTheNextOne)
{
    const RemoveCase& c = GetParam();
    Fill("ABCDE");
    Select(c.selected, c.current);
    const int logLines = Log()->count();

    Button("IDC_REMOVE")->click();

    EXPECT_EQ(Tags(), c.after);
    EXPECT_EQ(SelectedRows(), c.selectedAfter);
    ASSERT_GT(Log()->count(), logLines);
    EXPECT_EQ(qttext::toCp932(Log()->item(logLines)->text()), Sjis(c.line));
    EXPECT_EQ(TakeStages(), c.selectedAfter.empty() ? std::vector<Stage>{} : kSelectionChain);
}

INSTANTIATE_TEST_SUITE_P(
    Selections, Removal,
    testing::Values(
        RemoveCase{"rows 2 and 4", {2, 4}, 4, "ABD", {2}, "2個のﾌｧｲﾙ名をﾘｽﾄから外しました。"},
        RemoveCase{"one block in the middle", {1, 2, 3}, 1, "AE", {1}, "3個のﾌｧｲﾙ名をﾘｽﾄから外しました。"},
        RemoveCase{"the last rows", {3, 4}, 4, "ABC", {}, "2個のﾌｧｲﾙ名をﾘｽﾄから外しました。"},
        RemoveCase{"every row", {0, 1, 2, 3, 4}, 0, "", {}, "5個のﾌｧｲﾙ名をﾘｽﾄから外しました。"},
        RemoveCase{"nothing selected", {}, 2, "ABCDE", {}, "0個のﾌｧｲﾙ名をﾘｽﾄから外しました。"}));

} // namespace
