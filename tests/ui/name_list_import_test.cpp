// name.csv out through ﾃｷｽﾄ出力, edited as a spreadsheet or an editor saves it, and
// back through 編集 > name.csvから読み込み, ending in the names on disk.

#include "MainDlgFixture.h"
#include "TestDir.h"

#include "platform/codec.h"

#include <QAction>

namespace {

class NameListImportTest : public MainDlgTest {
public:
    void SetUp() override
    {
        MainDlgTest::SetUp();
        for (const char* name : {"a_1.jpg", "b_2.jpg", "c_3.jpg"})
            dir.file(std::string("photos/") + name, name);
        ListFolder(dir.path("photos"));
        Button("IDC_EXPORT")->click();
        TakeStages();
    }

    // name.csv's lines as ﾃｷｽﾄ出力 wrote them, without their line ends.
    std::vector<std::string> ExportedLines()
    {
        std::vector<std::string> lines;
        const std::string text = dir.read("photos/name.csv");
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find("\r\n", at);
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        return lines;
    }

    void Import()
    {
        Control<QAction>("ID_EDIT_IMPORT")->trigger();
        TakeStages();
    }

    TestDir dir;
};

// A spreadsheet quotes every field, saves UTF-8 behind a byte order mark with CR LF,
// and so does an editor that keeps the CP932 of the file as written; both bring the
// same names to disk, and the lines that cannot be taken rename nothing.
TEST_F(NameListImportTest, EditedNamesComeBackAndRenameTheFiles)
{
    const std::vector<std::string> lines = ExportedLines();
    ASSERT_EQ(lines, (std::vector<std::string>{"1,,,a,1,,,,,,,jpg", "2,,,b,2,,,,,,,jpg", "3,,,c,3,,,,,,,jpg"}));
    for (const bool spreadsheet : {true, false}) {
        SCOPED_TRACE(spreadsheet ? "UTF-8 with quotes" : "CP932 as written");
        // ソ ends in the byte of "\", and the quote is doubled inside a quoted field.
        const std::string summer = Sjis("夏") + kSo + "\"s";
        std::string text = spreadsheet ? "\xEF\xBB\xBF" : "";
        const auto add = [&](const std::string& cp932Line) {
            if (!spreadsheet) {
                text += cp932Line + "\r\n";
                return;
            }
            // Every field in quotes, a quote inside doubled, the whole as UTF-8.
            std::string quoted = "\"";
            for (const char c : cp932Line)
                quoted += c == ',' ? std::string("\",\"") : c == '"' ? std::string("\"\"") : std::string(1, c);
            text += *codec::toUtf8(quoted + "\"") + "\r\n";
        };
        add("1,,,a" + summer + ",1,,,,,,,jpg"); // a new name
        add("2,,,b/x,2,,,,,,,jpg");            // no single file name
        add("3,,,c,3,,,,,,jpg");               // a field short
        add("7,,,d,4,,,,,,,jpg");              // no fourth row
        dir.file("photos/name.csv", text);
        const int firstLine = Log()->count();
        Import();

        EXPECT_EQ(Column(FileListModel::ConvertedName),
                  (std::vector<CString>{"a" + summer + "_1.jpg", "b_2.jpg", "c_3.jpg"}));
        const std::vector<CString> log = LogFrom(firstLine);
        EXPECT_EQ(log, (std::vector<CString>{
                           Sjis("name.csvの2行目はﾌｧｲﾙ名にならないため、読み込みません。"),
                           Sjis("name.csvの3行目は項目の数か書式が正しくないため、読み込みません。"),
                           Sjis("name.csvの4行目に当たる行が一覧にないため、読み込みません。"),
                           Sjis("name.csvから1個のﾌｧｲﾙ名を読み込みました。"),
                       }));

        Button("IDC_CONVERT")->click();
        TakeStages();
        const std::string renamed = *codec::toUtf8("a" + summer + "_1.jpg");
        EXPECT_EQ(dir.read("photos/" + renamed), "a_1.jpg");
        EXPECT_FALSE(dir.exists("photos/a_1.jpg"));
        EXPECT_EQ(dir.read("photos/b_2.jpg"), "b_2.jpg");
        EXPECT_EQ(dir.read("photos/c_3.jpg"), "c_3.jpg");

        // The pass is undone as any other.
        Control<QAction>("ID_EDIT_UNDO")->trigger();
        TakeStages();
        EXPECT_EQ(dir.read("photos/a_1.jpg"), "a_1.jpg");
        EXPECT_FALSE(dir.exists("photos/" + renamed));
    }
}

// A name the marks find failing is marked red as any converted name is; a UTF-8
// line with a character CP932 lacks is refused alone; and a list that cannot be read
// is said in a box.
TEST_F(NameListImportTest, ImportedNamesAreMarkedAndAMissingFileIsSaid)
{
    dir.file("photos/name.csv", "\xEF\xBB\xBF" "1,,,b,2,,,,,,,jpg\r\n2,,,caf\xC3\xA9,2,,,,,,,jpg\r\n3,,,e,3,,,,,,,jpg\n");
    const int firstLine = Log()->count();
    Import();
    EXPECT_EQ(Column(FileListModel::ConvertedName), (std::vector<CString>{"b_2.jpg", "b_2.jpg", "e_3.jpg"}));
    EXPECT_TRUE(WillFail(Rows()->Mark(0))) << "b_2.jpg is there and no row moves it away";
    EXPECT_EQ(LogFrom(firstLine).front(), Sjis("name.csvの2行目は項目の数か書式が正しくないため、読み込みません。"));

    std::filesystem::remove(dir.path("photos/name.csv"));
    Import();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              Sjis("name.csvを読み込めませんでした。\n") + dir.path("photos") + Sjis("\n(ﾌｧｲﾙがありません)"));
}

} // namespace
