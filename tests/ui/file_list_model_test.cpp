#include "FileListModel.h"
#include "RawNameMarks.h"

#include <QAbstractItemModelTester>
#include <QColor>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Row = FileListModel::Row;

// Rows in arrival order, each with a tag in column 1 to tell them apart.
const std::vector<Row> kArrivals = {
    {"\\B", "1", "", ""}, {"", "2", "", ""},          {"\\A", "3", "", ""}, {"", "4", "", ""},
    {"\\A", "5", "", ""}, {"\\\x82\xa0", "6", "", ""}, {"\\z", "7", "", ""},
};

std::vector<std::string> Tags(const FileListModel& model)
{
    std::vector<std::string> tags;
    for (int row = 0; row < model.rowCount(); ++row)
        tags.push_back(model.Text(row, FileListModel::CurrentName));
    return tags;
}

TEST(FileListModel, InsertionPutsTheRowWhereAsked)
{
    RenameSession session;
    FileListModel model(session);
    for (const Row& row : kArrivals)
        EXPECT_EQ(model.InsertRow(0, row), 0);
    EXPECT_EQ(Tags(model), (std::vector<std::string>{"7", "6", "5", "4", "3", "2", "1"}));
    EXPECT_EQ(model.InsertRow(99, {"", "end", "", ""}), 7);

    model.RemoveRow(0);
    model.SetText(0, FileListModel::ConvertedName, "new");
    EXPECT_EQ(model.Text(0, FileListModel::ConvertedName), "new");
    EXPECT_EQ(model.Text(0, FileListModel::CurrentName), "6");
    EXPECT_EQ(model.Text(7, FileListModel::CurrentName), "");
}

// A row's date taken travels with it when rows move up or down; any other change
// of the rows drops the dates, to be read again.
TEST(FileListModel, DatesMoveWithTheirRowsAndGoWithAnyOtherChange)
{
    RenameSession session;
    FileListModel model(session);
    model.SetRows(kArrivals);
    std::vector<platform::PhotoDate> dates(kArrivals.size());
    for (std::size_t row = 0; row < dates.size(); ++row)
        dates[row].day = row + 1; // row i holds tag i + 1 and day i + 1
    model.SetDates(dates);
    model.ShiftRuns({{1, 2}, {5, 5}}, -1);
    ASSERT_EQ(Tags(model), (std::vector<std::string>{"2", "3", "1", "4", "6", "5", "7"}));
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_EQ(std::to_string(model.Date(row).day), model.Text(row, FileListModel::CurrentName));

    model.RemoveRow(0);
    EXPECT_FALSE(model.HasDates());
    EXPECT_EQ(model.Date(0).Source(), platform::DateSource::Unread);
}

TEST(FileListModel, ShowsTheCp932TextsAsUnicode)
{
    RenameSession session;
    FileListModel model(session);
    model.InsertRow(0, {"\\\x8e\xca\x90\x5e", "\x83\x5c.txt", "", ""}); // \写真, ソ.txt
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("\\写真"));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("ソ.txt"));
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
}

// The list marks a name by the form its row carries, as the walk found it: with no
// file on disk at all, a raw and a decomposed name are still shown for repair, and a
// name in either UTF-8 mapping is not.
TEST(FileListModel, MarksNamesToRepairByTheFormTheRowCarries)
{
    using platform::NameForm;
    RenameSession session;
    FileListModel model(session);
    for (const NameForm form :
         {NameForm::Windows, NameForm::Jis, NameForm::Raw, NameForm::Decomposed, NameForm::DecomposedJis}) {
        Row row{"\\nowhere", "\x83\x65.jpg", "", ""};
        row.form = form;
        model.InsertRow(model.rowCount(), row);
    }
    const auto colour = [&](int row) { return model.data(model.index(row, FileListModel::CurrentName), Qt::ForegroundRole); };
    const auto tip = [&](int row) { return model.data(model.index(row, FileListModel::CurrentName), Qt::ToolTipRole).toString(); };
    EXPECT_FALSE(colour(0).isValid());
    EXPECT_FALSE(colour(1).isValid());
    for (int row = 2; row < 5; ++row)
        EXPECT_EQ(colour(row).value<QColor>(), RawNameColour()) << row;
    EXPECT_TRUE(tip(2).contains(QStringLiteral("Shift-JIS")));
    EXPECT_TRUE(tip(3).contains(QStringLiteral("macOS")));
    EXPECT_EQ(tip(4), tip(3));
    EXPECT_FALSE(model.data(model.index(2, FileListModel::ConvertedName), Qt::ForegroundRole).isValid());
}

// The notifications one change of the rows sent, in order, as short texts: the
// removal of rows first to last, a reset, or a change of the cells between two
// corners (row,column-row,column).
class Notifications : public QObject {
public:
    explicit Notifications(FileListModel& model)
    {
        connect(&model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int first, int last) { Add("remove ", first, "-", last); });
        connect(&model, &QAbstractItemModel::modelReset, this, [this] { sent.push_back("reset"); });
        connect(&model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
            sent.push_back("change " + std::to_string(from.row()) + "," + std::to_string(from.column()) + "-" +
                           std::to_string(to.row()) + "," + std::to_string(to.column()));
        });
    }
    std::vector<std::string> sent;

private:
    void Add(const char* what, int first, const char* between, int last)
    {
        sent.push_back(what + std::to_string(first) + between + std::to_string(last));
    }
};

// What Qt's model tester finds wrong, collected instead of only printed.
std::vector<std::string>* g_testerFindings = nullptr;

void CollectTesterFindings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_testerFindings && type != QtDebugMsg && context.category &&
        std::string_view(context.category) == "qt.modeltest")
        g_testerFindings->push_back(message.toStdString());
}

struct ChangeCase {
    const char* what;
    std::function<void(FileListModel&, RenameSession&)> change;
    std::vector<std::string> notifications;
    std::vector<std::string> tags; // column 1 afterwards, row by row
};

void PrintTo(const ChangeCase& c, std::ostream* out)
{
    *out << c.what;
}

class FileListChanges : public testing::TestWithParam<ChangeCase> {};

// Each change runs under Qt's model tester, which checks that the change is announced
// by notifications that agree with the rows before and after it; the case names
// which notifications a view gets, since a view relies on exactly those.
TEST_P(FileListChanges, AreAnnouncedConsistently)
{
    RenameSession session;
    FileListModel model(session);
    for (int row = 0; row < 8; ++row)
        model.InsertRow(row, {row < 4 ? "" : "\\A", std::to_string(row), "", ""});
    std::vector<std::string> findings;
    g_testerFindings = &findings;
    const QtMessageHandler previous = qInstallMessageHandler(CollectTesterFindings);
    {
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        Notifications notifications(model);
        GetParam().change(model, session);
        EXPECT_EQ(notifications.sent, GetParam().notifications);
    }
    qInstallMessageHandler(previous);
    g_testerFindings = nullptr;
    EXPECT_EQ(findings, std::vector<std::string>{});
    EXPECT_EQ(Tags(model), GetParam().tags);
}

const std::vector<std::string> kEight = {"0", "1", "2", "3", "4", "5", "6", "7"};

INSTANTIATE_TEST_SUITE_P(
    Changes, FileListChanges,
    testing::Values(
        ChangeCase{"one run removed", [](FileListModel& m, RenameSession&) { m.RemoveRuns({{2, 4}}); }, {"remove 2-4"},
                   {"0", "1", "5", "6", "7"}},
        ChangeCase{"several runs removed", [](FileListModel& m, RenameSession&) { m.RemoveRuns({{0, 0}, {3, 4}, {7, 7}}); },
                   {"reset"}, {"1", "2", "5", "6"}},
        ChangeCase{"every row removed", [](FileListModel& m, RenameSession&) { m.RemoveRuns({{0, 7}}); }, {"remove 0-7"}, {}},
        ChangeCase{"no run removed", [](FileListModel& m, RenameSession&) { m.RemoveRuns({}); }, {}, kEight},
        ChangeCase{"runs moved up", [](FileListModel& m, RenameSession&) { m.ShiftRuns({{1, 2}, {5, 5}}, -1); },
                   {"change 0,0-5,3"}, {"1", "2", "0", "3", "5", "4", "6", "7"}},
        ChangeCase{"runs moved down to the end", [](FileListModel& m, RenameSession&) { m.ShiftRuns({{0, 1}, {6, 6}}, +1); },
                   {"change 0,0-7,3"}, {"2", "0", "1", "3", "4", "5", "7", "6"}},
        ChangeCase{"rows replaced, in the order given",
                   [](FileListModel& m, RenameSession&) { m.SetRows({{"\\B", "b", "", ""}, {"", "top", "", ""}}); }, {"reset"},
                   {"b", "top"}},
        // The session's own stages (a refill, a new order) change the rows inside one
        // reset.
        ChangeCase{"rows changed by the session",
                   [](FileListModel& m, RenameSession& session) {
                       m.Reset([&session] { session.Rows().resize(2); });
                   },
                   {"reset"}, {"0", "1"}},
        ChangeCase{"rows replaced by none", [](FileListModel& m, RenameSession&) { m.SetRows({}); }, {"reset"}, {}},
        // The pass writes silently and then announces its rows at once, no further
        // than the list reaches.
        ChangeCase{"output columns of three rows",
                   [](FileListModel& m, RenameSession&) {
                       for (int row = 0; row < 3; ++row)
                           m.SetOutputColumns(row, "\\Out", "new");
                       m.OutputColumnsChanged(3);
                   },
                   {"change 0,2-2,3"}, kEight},
        ChangeCase{"output columns beyond the list", [](FileListModel& m, RenameSession&) { m.OutputColumnsChanged(99); },
                   {"change 0,2-7,3"}, kEight},
        ChangeCase{"output columns of no row", [](FileListModel& m, RenameSession&) { m.OutputColumnsChanged(0); }, {}, kEight}));

} // namespace
