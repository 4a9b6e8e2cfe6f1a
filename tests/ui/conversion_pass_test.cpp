// The converted-list stage through the real dialog: numbering per folder or over the
// whole list, prefixes from folders, the replaced delimiter string, the output
// folder, rows whose converted name would not fit, the name.csv lines and a row
// without a name.

#include "MainDlgFixture.h"

#include "StructView.h"

#include "TestDir.h"

#include <QApplication>

#include <functional>

namespace {

void PutRows(MainDlgTest& t, const std::vector<FileListModel::Row>& rows)
{
    for (const FileListModel::Row& row : rows)
        t.Rows()->InsertRow(t.Rows()->rowCount(), row);
}

struct NumberingCase {
    const char* what;
    const char* modeButton;
    const char* outDir;
    std::vector<CString> names;
    std::vector<CString> outputPaths;
};

void PrintTo(const NumberingCase& c, std::ostream* out)
{
    *out << c.what;
}

class Numbering : public MainDlgTest, public testing::WithParamInterface<NumberingCase> {};

// The rows of one folder need not be adjacent: rows moved by the user start a new
// run wherever the folder changes from one row to the next.
TEST_P(Numbering, NumbersPerFolderRunOrOverTheWholeList)
{
    PutRows(*this, {{"", "a.jpg", "", ""},
                    {"", "b.jpg", "", ""},
                    {"\\A", "c.jpg", "", ""},
                    {"\\A", "d.jpg", "", ""},
                    {"", "e.jpg", "", ""}});
    Button("IDC_USE_SEQ")->click();
    Edit("IDC_DIGITS")->setText(QStringLiteral("1"));
    Button(GetParam().modeButton)->click();
    Edit("IDC_OUT_DIR")->setText(QString::fromUtf8(GetParam().outDir));
    TakeStages();

    EXPECT_EQ(Column(FileListModel::ConvertedName), GetParam().names);
    EXPECT_EQ(Column(FileListModel::OutputPath), GetParam().outputPaths);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Numbering,
    testing::Values(NumberingCase{"same folder", "IDC_OUT_SAME", "out",
                                  {"1 a.jpg", "2 b.jpg", "1 c.jpg", "2 d.jpg", "1 e.jpg"},
                                  {"", "", "\\A", "\\A", ""}},
                    // Without a folder text every row keeps its own folder, and still
                    // one numbering runs over all rows.
                    NumberingCase{"other folder, none given", "IDC_OUT_OTHER", "",
                                  {"1 a.jpg", "2 b.jpg", "3 c.jpg", "4 d.jpg", "5 e.jpg"},
                                  {"", "", "\\A", "\\A", ""}},
                    NumberingCase{"other folder", "IDC_OUT_OTHER", "out",
                                  {"1 a.jpg", "2 b.jpg", "3 c.jpg", "4 d.jpg", "5 e.jpg"},
                                  {"out", "out", "out", "out", "out"}}));

// The digits box starts empty, which composes no number, so ticking the numbering
// puts 3 into an empty box and the numbers show at once. A box the user empties
// still means no number, and a count the user chose stays through the ticks.
TEST_F(MainDlgTest, TickingNumberingFillsAnEmptyDigitsBox)
{
    struct Step {
        const char* action;
        const char* digitsText;
        int digits;
        const char* converted;
    };
    QLineEdit* digits = Edit("IDC_DIGITS");
    SelectFile("a.jpg");
    const std::pair<Step, std::function<void()>> steps[] = {
        {{"tick", "3", 3, "001 a.jpg"}, [&] { Button("IDC_USE_SEQ")->click(); }},
        {{"empty the box", "", 0, "a.jpg"}, [&] { digits->clear(); }},
        {{"untick and tick", "3", 3, "001 a.jpg"},
         [&] {
             Button("IDC_USE_SEQ")->click();
             digits->clear();
             Button("IDC_USE_SEQ")->click();
         }},
        {{"choose 2, untick and tick", "2", 2, "01 a.jpg"},
         [&] {
             digits->setText(QStringLiteral("2"));
             Button("IDC_USE_SEQ")->click();
             Button("IDC_USE_SEQ")->click();
         }},
    };
    for (const auto& [step, action] : steps) {
        SCOPED_TRACE(step.action);
        action();
        TakeStages();
        EXPECT_EQ(digits->text().toStdString(), step.digitsText);
        EXPECT_EQ(SeqDigits(Control<CStructView>("IDC_RESULT_PREVIEW")->GetRecord()), step.digits);
        EXPECT_EQ(Column(FileListModel::ConvertedName), std::vector<CString>{step.converted});
    }
}

TEST_F(MainDlgTest, PrefixesComeFromTheFoldersOrTheText)
{
    TestDir dir;
    dir.file("top.jpg");
    dir.file("Sub/Deep/x.jpg");
    // ソ and 表 end in a byte of the value of "\", which must stay part of them.
    dir.file("ソ/表/y.jpg");
    ListFolder(dir.path());
    Button("IDC_USE_PREFIX")->click();
    Edit("IDC_PREFIX_TEXT")->setText(QStringLiteral("P_"));

    const struct {
        const char* modeButton;
        std::vector<CString> names;
    } cases[] = {
        {"IDC_PREFIX_ALLDIRS", {"top.jpg", "_Sub_Deepx.jpg", Sjis("_ソ_表y.jpg")}},
        {"IDC_PREFIX_SUBDIR", {"top.jpg", "Deepx.jpg", Sjis("表y.jpg")}},
        {"IDC_PREFIX_CUSTOM", {"P_top.jpg", "P_x.jpg", "P_y.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modeButton);
        Button(c.modeButton)->click();
        EXPECT_EQ(TakeStages(), (std::vector<Stage>{kPreview1, kResultList1}));
        EXPECT_EQ(Column(FileListModel::ConvertedName), c.names);
    }
}

TEST_F(MainDlgTest, SpecifiedDelimiterStringIsReplacedWhereItStood)
{
    SelectFile("a--b--c_d.jpg");
    Edit("IDC_MARK_DELIM")->setText(QStringLiteral("--"));
    const struct {
        bool replace;
        const char* text;
        const char* name;
    } cases[] = {
        {false, "+", "a--b--c_d.jpg"},
        {true, "+", "a+b+c_d.jpg"},
        {true, "", "abc_d.jpg"},
        {true, "==", "a==b==c_d.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (Button("IDC_REPLACE_MARK")->isChecked() != c.replace)
            Button("IDC_REPLACE_MARK")->click();
        Edit("IDC_REPLACE_TEXT")->setText(QString::fromUtf8(c.text));
        TakeStages();
        EXPECT_EQ(Column(FileListModel::ConvertedName), std::vector<CString>{c.name});
    }
}

TEST_F(MainDlgTest, RowThatWouldNotFitKeepsItsNameAndIsReported)
{
    // An element holds at most 63 bytes, an extension 7 and a name 259, so none of
    // these names can be converted whole; each line says which text is too long.
    const CString longElement = Sjis("京都旅行二日目の朝に清水寺の舞台から見た紅葉と市街地と遠くの山並みの眺め写真.jpg");
    const CString longExtension = "a.markdown";
    const CString longName = CString(300, 'n');
    PutRows(*this, {{"\\Sub", longElement, "", ""},
                    {"", longExtension, "", ""},
                    {"", longName, "", ""},
                    {"\\Sub", "ok.jpg", "", ""}});
    Button("IDC_USE_PREFIX")->click();
    Button("IDC_PREFIX_CUSTOM")->click();
    Edit("IDC_PREFIX_TEXT")->setText(QStringLiteral("P"));
    Button("IDC_OUT_OTHER")->click();
    Edit("IDC_OUT_DIR")->setText(QStringLiteral("out"));
    TakeStages();
    const int linesBefore = Log()->count();

    const std::string lines = ResultListWithFile();

    EXPECT_EQ(Column(FileListModel::ConvertedName),
              (std::vector<CString>{longElement, longExtension, longName, "Pok.jpg"}));
    EXPECT_EQ(Column(FileListModel::OutputPath), (std::vector<CString>{"\\Sub", "", "", "out"}));
    // The output folder does not exist either, but 変換 offers to make it: only the
    // rows that were not converted are marked.
    EXPECT_EQ(LogFrom(linesBefore),
              (std::vector<CString>{Sjis("ﾌｧｲﾙ名の要素が長すぎるため変換しません。 (\\Sub\\") + longElement + ")",
                                    Sjis("ﾌｧｲﾙ名の拡張子が長すぎるため変換しません。 (a.markdown)"),
                                    Sjis("ﾌｧｲﾙ名が長すぎるため変換しません。 (") + longName + ")",
                                    Sjis("変換後のﾌｧｲﾙ名一覧を更新しました。"),
                                    Sjis("変換できないﾌｧｲﾙが3個あります。(赤い行)")}));
    // Its line still stands for the row, with the place the row keeps.
    EXPECT_EQ(lines.substr(0, lines.find(',', 2) + 1), "1,\\Sub,");
    EXPECT_EQ(lines.substr(lines.rfind("\r\n", lines.size() - 3) + 2), "4,out,P,ok,,,,,,,,jpg\r\n");
}

TEST_F(MainDlgTest, ExportWritesOneLinePerRowWithTheNumberEvenWithoutNumbering)
{
    PutRows(*this, {{"", "a_b.jpg", "", ""}, {"\\X", "c.jpg", "", ""}, {"\\X", "d,e.txt", "", ""}});
    Button("IDC_USE_PREFIX")->click();
    Button("IDC_PREFIX_SUBDIR")->click();
    TakeStages();
    const int linesBefore = Log()->count();

    // A comma inside a field goes into the line as it is.
    EXPECT_EQ(ResultListWithFile(), "1,,,a,b,,,,,,,jpg\r\n"
                                    "1,\\X,X,c,,,,,,,,jpg\r\n"
                                    "2,\\X,X,d,e,,,,,,,,txt\r\n");
    EXPECT_EQ(Column(FileListModel::ConvertedName), (std::vector<CString>{"a_b.jpg", "Xc.jpg", "Xd,e.txt"}));
    // With no target folder named, the folder X of the two renamed rows is missing.
    EXPECT_EQ(LogFrom(linesBefore), (std::vector<CString>{Sjis("変換後のﾌｧｲﾙ名一覧を更新しました。"),
                                                          Sjis("変換できないﾌｧｲﾙが2個あります。(赤い行)")}));
}

TEST_F(MainDlgTest, RowWithoutANameEndsThePassSilently)
{
    PutRows(*this, {{"", "a.jpg", "old", "old"}, {"", "", "old", "old"}, {"", "c.jpg", "old", "old"}});
    Button("IDC_USE_PREFIX")->click();
    Button("IDC_PREFIX_CUSTOM")->click();
    Edit("IDC_PREFIX_TEXT")->setText(QStringLiteral("P"));
    TakeStages();
    const int linesBefore = Log()->count();

    EXPECT_EQ(ResultListWithFile(), "1,,P,a,,,,,,,,jpg\r\n");

    EXPECT_EQ(Column(FileListModel::ConvertedName), (std::vector<CString>{"Pa.jpg", "old", "old"}));
    EXPECT_EQ(Log()->count(), linesBefore);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
