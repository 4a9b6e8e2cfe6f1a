// The current file list as the user fills it: a real folder tree walked through the
// folder walker, its rows in folder order, the count and list lines, and the chain
// that the refill starts through the previews to the converted list.

#include "MainDlgFixture.h"

#include "StructView.h"

#include "AsNobody.h"
#include "TestDir.h"

#include <QApplication>

#include <algorithm>
#include <functional>
#include <utility>
#include <sys/stat.h>

namespace {

// What the previews were handed, as the texts of the segments the engine draws.
class SegmentTexts : public DrawSurface {
public:
    std::vector<CString> texts;
    void drawSegment(std::string_view text, Rgb, Rgb) override { texts.emplace_back(text); }
};

// A tree with a file whose name begins with a space, a file the extension list
// leaves out, an empty folder at the end of a folder, a file that the walk meets
// after a subfolder's files but that sorts before them, and folders whose
// double-byte names end in a byte of the value of "\" (ソ 0x835C, 表 0x955C).
void MakeTree(TestDir& dir)
{
    dir.file("top.jpg");
    dir.file(" space.jpg");
    dir.file("other.txt");
    dir.folder("A/B");
    dir.file("C/c.jpg");
    dir.file("Sub/Deep/x.jpg");
    dir.file("Sub/s.jpg");
    dir.file("ソ/写真.jpg");
    dir.file("ソ/表/y.jpg");
}

using Rows = std::vector<std::pair<const char*, const char*>>;

struct ListingCase {
    const char* what;
    bool noSubdirs;
    const char* extensions;
    Rows rows; // columns 0 and 1, UTF-8
};

void PrintTo(const ListingCase& c, std::ostream* out)
{
    *out << c.what;
}

class Listing : public MainDlgTest, public testing::WithParamInterface<ListingCase> {};

TEST_P(Listing, ListsTheMatchingFilesInFolderOrderAndRunsTheChain)
{
    TestDir dir;
    MakeTree(dir);
    if (GetParam().noSubdirs)
        Button("IDC_NO_SUBDIRS")->click();
    const int linesBefore = Log()->count();

    const std::vector<Stage> stages = ListFolder(dir.path(), GetParam().extensions);

    std::vector<CString> paths;
    std::vector<CString> names;
    for (const auto& [path, name] : GetParam().rows) {
        paths.push_back(Sjis(path));
        names.push_back(Sjis(name));
    }
    EXPECT_EQ(Column(FileListModel::CurrentPath), paths);
    EXPECT_EQ(Column(FileListModel::CurrentName), names);
    const std::vector<CString> refillLines = {
        Sjis(std::to_string(names.size()) + "個のﾌｧｲﾙを検出しました。"),
        Sjis("現在のﾌｧｲﾙ名一覧を更新しました。"),
    };
    const std::vector<CString> lines = LogFrom(linesBefore);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<CString>(lines.begin(), lines.begin() + 2), refillLines);

    if (names.empty()) {
        EXPECT_EQ(stages, std::vector<Stage>{kList1});
        return;
    }
    // Row 0 is selected, and the chain it starts fills the converted list, which
    // with the default rules repeats every row's place and name.
    EXPECT_EQ(stages, (std::vector<Stage>{kList1, kAnalysis0, kPreview0, kResultList0}));
    EXPECT_TRUE(ListView()->selectionModel()->isRowSelected(0, QModelIndex()));
    EXPECT_EQ(Column(FileListModel::OutputPath), paths);
    EXPECT_EQ(Column(FileListModel::ConvertedName), names);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, Listing,
    testing::Values(ListingCase{"subfolders",
                                false,
                                "jpg",
                                {{"", " space.jpg"},
                                 {"", "top.jpg"},
                                 {"\\C", "c.jpg"},
                                 {"\\Sub", "s.jpg"},
                                 {"\\Sub\\Deep", "x.jpg"},
                                 {"\\ソ", "写真.jpg"},
                                 {"\\ソ\\表", "y.jpg"}}},
                    ListingCase{"no subfolders", true, "jpg", {{"", " space.jpg"}, {"", "top.jpg"}}},
                    ListingCase{"two extensions",
                                true,
                                "txt jpg",
                                {{"", " space.jpg"}, {"", "other.txt"}, {"", "top.jpg"}}},
                    ListingCase{"no match", false, "png", {}}));

TEST_F(MainDlgTest, RefillReplacesTheRowsAndAMissingFolderEmptiesTheList)
{
    TestDir dir;
    MakeTree(dir);
    ListFolder(dir.path());
    ASSERT_EQ(Rows()->rowCount(), 7);
    const int linesBefore = Log()->count();

    ListFolder(dir.path("nowhere"));

    EXPECT_EQ(Rows()->rowCount(), 0);
    EXPECT_EQ(LogFrom(linesBefore),
              (std::vector<CString>{Sjis("0個のﾌｧｲﾙを検出しました。"),
                                    Sjis("対象ﾌｫﾙﾀﾞを読めません。 (") + dir.path("nowhere") + ")",
                                    Sjis("現在のﾌｧｲﾙ名一覧を更新しました。")}));
}

// Folders the user may not read are counted after the refill's count, and a target
// folder that cannot be read is named. Root reads every folder, so the refills run
// as nobody.
TEST_F(MainDlgTest, RefillSaysWhatCouldNotBeRead)
{
    TestDir dir;
    dir.file("a.jpg");
    dir.file("Locked/hidden.jpg");
    dir.file("Open/seen.jpg");
    dir.file("Open/Locked/deep.jpg");
    for (const char* folder : {"", "Open"})
        chmod(dir.path(folder).c_str(), 0755);
    for (const char* folder : {"Locked", "Open/Locked"})
        chmod(dir.path(folder).c_str(), 0);
    struct Case {
        std::string target;
        std::vector<CString> lines;
        std::vector<CString> names;
    };
    const Case cases[] = {
        {dir.path(),
         {Sjis("2個のﾌｧｲﾙを検出しました。"), Sjis("読めないﾌｫﾙﾀﾞ2個の中身は一覧に含めていません。")},
         {"a.jpg", "seen.jpg"}},
        {dir.path("Locked"), {Sjis("0個のﾌｧｲﾙを検出しました。"), Sjis("対象ﾌｫﾙﾀﾞを読めません。 (") + dir.path("Locked") + ")"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const int linesBefore = Log()->count();
        {
            const AsNobody nobody;
            if (!nobody.active())
                GTEST_SKIP() << "not root: cannot list as nobody";
            ListFolder(c.target);
        }
        std::vector<CString> expected = c.lines;
        expected.push_back(Sjis("現在のﾌｧｲﾙ名一覧を更新しました。"));
        const std::vector<CString> lines = LogFrom(linesBefore);
        ASSERT_GE(lines.size(), expected.size());
        EXPECT_EQ(std::vector<CString>(lines.begin(), lines.begin() + std::ptrdiff_t(expected.size())), expected);
        EXPECT_EQ(Column(FileListModel::CurrentName), c.names);
    }
}

// Row 0 is the row the previews show after a refill, so the list shows it too, however
// far down the user had scrolled before: after 更新 and after a folder is picked.
TEST_F(MainDlgTest, RefillScrollsTheSelectedFirstRowIntoView)
{
    TestDir dir;
    for (int i = 0; i < 200; ++i)
        dir.file("p" + std::to_string(1000 + i) + ".jpg");
    dialog->show();
    ListFolder(dir.path());
    ASSERT_EQ(Rows()->rowCount(), 200);
    pickerAnswer = QString::fromStdString(dir.path());

    const std::function<void()> refills[] = {
        [this] { Button("IDC_REFRESH")->click(); },
        [this] { Button("IDC_TARGET_BROWSE")->click(); },
    };
    for (const auto& refill : refills) {
        ListView()->scrollToBottom();
        ASSERT_FALSE(ListView()->viewport()->rect().intersects(ListView()->visualRect(Rows()->index(0, 0))));
        refill();
        TakeStages();
        EXPECT_TRUE(ListView()->selectionModel()->isRowSelected(0, QModelIndex()));
        EXPECT_TRUE(ListView()->viewport()->rect().contains(ListView()->visualRect(Rows()->index(0, 0))));
    }
}

TEST_F(MainDlgTest, EmptyTargetFolderTextKeepsTheRowsAndCountsNothing)
{
    Rows()->InsertRow(0, {"\\A", "kept.jpg", "", ""});
    const int linesBefore = Log()->count();

    ListFolder("");

    EXPECT_EQ(Column(FileListModel::CurrentName), std::vector<CString>{"kept.jpg"});
    const std::vector<CString> lines = LogFrom(linesBefore);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), Sjis("現在のﾌｧｲﾙ名一覧を更新しました。"));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), Sjis("1個のﾌｧｲﾙを検出しました。")), 0);
}

TEST_F(MainDlgTest, PreviewsShowTheSelectedRowParsedAndConverted)
{
    TestDir dir;
    dir.file("ソ/旅行_ソウル.jpg");
    Button("IDC_USE_SEQ")->click();
    Edit("IDC_DIGITS")->setText(QStringLiteral("3"));
    Button("IDC_USE_PREFIX")->click();
    Button("IDC_PREFIX_SUBDIR")->click();
    ListFolder(dir.path());

    const auto* parsePreview = Control<CStructView>("IDC_PARSE_PREVIEW");
    const NameRecord& parsed = parsePreview->GetRecord();
    EXPECT_EQ(FieldText(parsed.name), Sjis("旅行_ソウル.jpg"));
    EXPECT_EQ(FieldText(parsed.path), Sjis("\\ソ"));
    SegmentTexts parseSegments;
    parsePreview->analyzer().DrawParsed(&parseSegments, parsed);
    EXPECT_EQ(parseSegments.texts, (std::vector<CString>{Sjis("旅行"), "_", Sjis("ソウル"), ".jpg"}));

    // The preview numbers with zeros; the list numbers the row itself. The folder
    // name keeps its whole last character.
    const auto* resultPreview = Control<CStructView>("IDC_RESULT_PREVIEW");
    const NameRecord& converted = resultPreview->GetRecord();
    SegmentTexts resultSegments;
    resultPreview->analyzer().DrawComposed(&resultSegments, converted, dialog->findChild<COrderDlg*>()->order().entries());
    EXPECT_EQ(resultSegments.texts,
              (std::vector<CString>{"000 ", Sjis("ソ"), Sjis("旅行"), "_", Sjis("ソウル"), ".jpg"}));
    EXPECT_EQ(Column(FileListModel::ConvertedName), std::vector<CString>{Sjis("001 ソ旅行_ソウル.jpg")});
}

} // namespace
