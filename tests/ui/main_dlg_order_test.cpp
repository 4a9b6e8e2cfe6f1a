// The element order editor as the main dialog opens and resets it: what the editor
// shows, which refresh each way of closing starts, and what the converted list shows
// right after and after the next refresh that something else starts.

#include "MainDlgFixture.h"

#include "OrderDlg.h"

#include <QTimer>

#include <functional>

namespace {

// The editor while it runs modally inside the main dialog's button handler.
struct OpenEditor {
    COrderDlg* dlg;

    template <class Widget = QAbstractButton>
    Widget* control(const char* name) const
    {
        auto* widget = dlg->findChild<Widget*>(QString::fromLatin1(name));
        if (!widget)
            throw std::invalid_argument(name);
        return widget;
    }
    QListWidget* list() const { return control<QListWidget>("IDC_ORDER_LIST"); }
    void click(const char* name) const { control(name)->click(); }
    void clickOn(int row, const char* name) const
    {
        list()->setCurrentRow(row);
        click(name);
    }
};

// Opens the editor with the button, lets act work in it while it runs, and closes it
// with closeButton.
void EditOrder(MainDlgTest& t, const std::function<void(const OpenEditor&)>& act, const char* closeButton)
{
    auto* dlg = t.dialog->findChild<COrderDlg*>();
    ASSERT_NE(dlg, nullptr);
    bool ran = false;
    QTimer::singleShot(0, dlg, [&] {
        const OpenEditor editor{dlg};
        act(editor);
        editor.click(closeButton);
        ran = true;
    });
    t.Button("IDC_EDIT_ORDER")->click();
    ASSERT_TRUE(ran);
}

// The list of the default order holds element n at row 2(n-1) and delimiter n at row
// 2n-1: the file a_b.jpg has element 1 at row 0, its "_" at row 1, element 2 at row
// 2 and a free delimiter 2 at row 3.
struct EditCase {
    const char* what;
    std::function<void(const OpenEditor&)> act;
    const char* closeButton;
    CString nameAtOnce;       // right after the editor closed and its refresh ran
    CString nameAfterRefresh; // after the next converted-list refresh
};

void PrintTo(const EditCase& c, std::ostream* out)
{
    *out << c.what;
}

class OrderEditing : public MainDlgTest, public testing::WithParamInterface<EditCase> {};

TEST_P(OrderEditing, ConvertedListFollowsTheEditorWhenSpecified)
{
    SelectFile("a_b.jpg");
    Button("IDC_USE_SEQ")->click();
    Edit("IDC_DIGITS")->setText(QStringLiteral("1"));
    TakeStages();
    ASSERT_EQ(Column(FileListModel::ConvertedName), std::vector<CString>{"1 a_b.jpg"});

    EditOrder(*this, GetParam().act, GetParam().closeButton);

    // Only 登録 refreshes; whatever the editor wrote at once waits for the next
    // refresh after a cancel.
    const bool registered = std::string_view(GetParam().closeButton) == "IDOK";
    EXPECT_EQ(TakeStages(), registered ? (std::vector<Stage>{kPreview1, kResultList1}) : std::vector<Stage>{});
    EXPECT_EQ(Column(FileListModel::ConvertedName), std::vector<CString>{GetParam().nameAtOnce});
    Button("IDC_OUT_SAME")->click();
    TakeStages();
    EXPECT_EQ(Column(FileListModel::ConvertedName), std::vector<CString>{GetParam().nameAfterRefresh});
}

INSTANTIATE_TEST_SUITE_P(
    Actions, OrderEditing,
    testing::Values(
        EditCase{"register unchanged", [](const OpenEditor&) {}, "IDOK", "1 a_b.jpg", "1 a_b.jpg"},
        EditCase{"down, register", [](const OpenEditor& e) { e.clickOn(0, "IDC_ORDER_DOWN"); }, "IDOK", "1 _ab.jpg",
                 "1 _ab.jpg"},
        EditCase{"up, cancel", [](const OpenEditor& e) { e.clickOn(2, "IDC_ORDER_UP"); }, "IDCANCEL", "1 a_b.jpg",
                 "1 a_b.jpg"},
        EditCase{"number behind, register", [](const OpenEditor& e) { e.click("IDC_SEQ_BACK"); }, "IDOK",
                 "a_b 1.jpg", "a_b 1.jpg"},
        EditCase{"number behind, cancel", [](const OpenEditor& e) { e.click("IDC_SEQ_BACK"); }, "IDCANCEL",
                 "1 a_b.jpg", "1 a_b.jpg"},
        EditCase{"Del, register", [](const OpenEditor& e) { e.clickOn(0, "IDC_ORDER_DEL"); }, "IDOK", "1 _b.jpg",
                 "1 _b.jpg"},
        EditCase{"Del, cancel", [](const OpenEditor& e) { e.clickOn(0, "IDC_ORDER_DEL"); }, "IDCANCEL", "1 a_b.jpg",
                 "1 _b.jpg"},
        EditCase{"SET, cancel",
                 [](const OpenEditor& e) {
                     e.list()->setCurrentRow(3);
                     e.control<QLineEdit>("IDC_DELIM_EDIT")->setText(QStringLiteral("+"));
                     e.click("IDC_DELIM_SET");
                 },
                 "IDCANCEL", "1 a_b.jpg", "1 a_b+.jpg"}));

TEST_F(MainDlgTest, RedoRestoresTheDefaultOrderAtOnceAndKeepsDrops)
{
    SelectFile("a_b.jpg");
    EditOrder(*this, [](const OpenEditor& e) { e.clickOn(0, "IDC_ORDER_DOWN"); }, "IDOK");
    TakeStages();
    ASSERT_EQ(Column(FileListModel::ConvertedName), std::vector<CString>{"_ab.jpg"});

    // Row 1 now shows element 1.
    EditOrder(
        *this,
        [](const OpenEditor& e) {
            e.clickOn(1, "IDC_ORDER_DEL");
            e.click("IDC_ORDER_REDO");
        },
        "IDCANCEL");
    EXPECT_EQ(TakeStages(), std::vector<Stage>{});
    Button("IDC_OUT_SAME")->click();
    TakeStages();
    EXPECT_EQ(Column(FileListModel::ConvertedName), std::vector<CString>{"_b.jpg"});
}

TEST_F(MainDlgTest, EditorShowsTheSelectedFilesConvertedPieces)
{
    SelectFile("a_b.jpg");
    QStringList items;
    EditOrder(
        *this,
        [&](const OpenEditor& e) {
            for (int row = 0; row < 4; ++row)
                items << e.list()->item(row)->text();
        },
        "IDCANCEL");
    EXPECT_EQ(items, (QStringList{QStringLiteral("要素-1 / \"a\""), QStringLiteral("区切-1 / \"_\""),
                                  QStringLiteral("要素-2 / \"b\""), QStringLiteral("区切-2 / \"\"")}));
}

TEST_F(MainDlgTest, ResetClearsTheOrderAtOnceAndKeepsTheNumberPosition)
{
    SelectFile("a_b.jpg");
    Button("IDC_USE_SEQ")->click();
    Edit("IDC_DIGITS")->setText(QStringLiteral("1"));
    EditOrder(
        *this,
        [](const OpenEditor& e) {
            e.clickOn(0, "IDC_ORDER_DOWN");
            e.clickOn(2, "IDC_ORDER_DEL");
            e.click("IDC_SEQ_BACK");
        },
        "IDOK");
    TakeStages();
    ASSERT_EQ(Column(FileListModel::ConvertedName), std::vector<CString>{"_a 1.jpg"});

    Button("IDC_RESET_ORDER")->click();

    EXPECT_EQ(TakeStages(), (std::vector<Stage>{kPreview1, kResultList1}));
    EXPECT_EQ(Column(FileListModel::ConvertedName), std::vector<CString>{"a_b 1.jpg"});
}

} // namespace
