// Japanese names as Linux disks hold them, through the real dialog on real trees:
// names typed with the JIS code points (U+301C WAVE DASH, U+2212 MINUS SIGN), names in
// raw Shift-JIS bytes (files and folders), names written by macOS (decomposed), twins
// that read as one text, and names the
// list cannot hold. What is listed and marked, the count of what is left out, and what
// 変換 writes, with every file's content checked.

#include "MainDlgFixture.h"

#include "TestDir.h"
#include "TreeContents.h"

#include <QInputMethodEvent>

#include <map>
#include <stdexcept>

namespace {

// The raw Shift-JIS bytes of a text, as an archive made on Windows unpacks it.
std::string Raw(std::string_view utf8)
{
    return std::string(Sjis(utf8));
}

// A name as macOS writes it: が as か followed by U+3099.
std::string Nfd(std::string_view utf8)
{
    const auto decomposition = codec::decomposed(utf8);
    if (!decomposition || *decomposition == utf8)
        throw std::invalid_argument("test text has no decomposed form");
    return *decomposition;
}

const std::string kWaveDash = "〜夕焼け.jpg"; // U+301C, as a Linux input method types it
const std::string kMinus = "−5度.jpg";       // U+2212
const std::string kTilde = "～全角チルダ.jpg"; // U+FF5E, as Windows writes it
const std::string kWaveCliff = "〜がけ.jpg";  // U+301C, as macOS types it

// The folder of the report, a raw folder with a raw and a UTF-8 file in it, twins
// that read as one text, and a name with no CP932 form.
TreeFiles MakeTree(TestDir& dir)
{
    TreeFiles files = {
        {kWaveDash, "wave"},
        {kMinus, "minus"},
        {kTilde, "tilde"},
        {"普通.jpg", "plain"},
        {Raw("テスト.jpg"), "raw"},
        {Raw("旅行") + "/" + Raw("海.jpg"), "raw in raw"},
        {Raw("旅行") + "/山.jpg", "utf-8 in raw"},
        {"twins/～a.jpg", "windows twin"},
        {"twins/〜a.jpg", "jis twin"},
        {"twins/caf\xC3\xA9.jpg", "no CP932 form"},
    };
    for (const auto& [name, content] : files)
        dir.file(name, content);
    return files;
}

class JapaneseNames : public MainDlgTest {
public:
    std::vector<CString> Refill(const std::string& folder)
    {
        const int first = Log()->count();
        ListFolder(folder);
        return LogFrom(first);
    }
    std::vector<CString> Convert()
    {
        const int first = Log()->count();
        Button("IDC_CONVERT")->click();
        return LogFrom(first);
    }
    // The rows' current paths and names, and which of them carry the raw-name mark.
    std::vector<std::pair<CString, CString>> Listed()
    {
        std::vector<std::pair<CString, CString>> rows;
        for (int row = 0; row < Rows()->rowCount(); ++row)
            rows.emplace_back(Rows()->Text(row, FileListModel::CurrentPath), Rows()->Text(row, FileListModel::CurrentName));
        return rows;
    }
    std::vector<CString> Marked()
    {
        std::vector<CString> marked;
        for (int row = 0; row < Rows()->rowCount(); ++row) {
            const QModelIndex cell = Rows()->index(row, FileListModel::CurrentName);
            if (Rows()->data(cell, Qt::ForegroundRole).isValid()) {
                EXPECT_FALSE(Rows()->data(cell, Qt::ToolTipRole).toString().isEmpty());
                marked.push_back(Rows()->Text(row, FileListModel::CurrentName));
            }
        }
        return marked;
    }
};

// Every name of the folder is listed as its CP932 text, the raw ones marked; one line
// after the count tells what was left out; 変換 with no rule on renames the raw names,
// and only them, into UTF-8, leaving the raw folder and every other file as they were.
TEST_F(JapaneseNames, ListsEveryNameAndTheRepairPassFixesOnlyRawNames)
{
    TestDir dir;
    TreeFiles files = MakeTree(dir);

    std::vector<CString> lines = Refill(dir.path());
    lines.resize(3); // the chain the refill starts adds its own
    EXPECT_EQ(lines, (std::vector<CString>{Sjis("8個のﾌｧｲﾙを検出しました。"),
                                                         Sjis("扱えない名前のﾌｧｲﾙ2個は一覧に含めていません。"),
                                                         Sjis("現在のﾌｧｲﾙ名一覧を更新しました。")}));
    const CString wave = *codec::fromUtf8(kWaveDash, codec::Mapping::Jis);
    const CString minus = *codec::fromUtf8(kMinus, codec::Mapping::Jis);
    EXPECT_EQ(Listed(), (std::vector<std::pair<CString, CString>>{
                            {"", Sjis(kTilde)}, {"", wave}, {"", minus}, {"", Sjis("テスト.jpg")},
                            {"", Sjis("普通.jpg")}, {"\\twins", Sjis("～a.jpg")},
                            {Sjis("\\旅行"), Sjis("海.jpg")}, {Sjis("\\旅行"), Sjis("山.jpg")}}));
    EXPECT_EQ(Marked(), (std::vector<CString>{Sjis("テスト.jpg"), Sjis("海.jpg")}));

    EXPECT_EQ(Convert(), std::vector<CString>{Sjis("★一括変換実行★ 2個のﾌｧｲﾙ名を変更しました。")});
    files["テスト.jpg"] = files.extract(Raw("テスト.jpg")).mapped();
    files[Raw("旅行") + "/海.jpg"] = files.extract(Raw("旅行") + "/" + Raw("海.jpg")).mapped();
    EXPECT_EQ(Files(dir.path()), files);

    // Read back from disk, the repaired names are plain rows, and a second pass finds
    // nothing left to do.
    TakeStages();
    EXPECT_EQ(Rows()->rowCount(), 8);
    EXPECT_TRUE(Marked().empty());
    EXPECT_EQ(Convert(), std::vector<CString>{Sjis("★一括変換実行★ 0個のﾌｧｲﾙ名を変更しました。")});
    EXPECT_EQ(Files(dir.path()), files);
}

// A folder copied from a Mac: its decomposed names are listed under their composed
// text and marked with a tooltip of their own, a decomposed folder is entered, and
// the decomposed twin of a composed name is left out and counted. 変換 with no rule
// writes exactly the decomposed file names composed, each in its own mapping (〜
// stays U+301C), and leaves the folder, the twin and every other file as they were.
TEST_F(JapaneseNames, ListsNamesWrittenByMacOSAndTheRepairPassComposesThem)
{
    TestDir dir;
    TreeFiles files = {
        {Nfd("ガイド.jpg"), "guide"},
        {Nfd(kWaveCliff), "wave"},
        {"普通.jpg", "plain"},
        {"ぱ.jpg", "composed"},
        {Nfd("ぱ.jpg"), "decomposed twin"},
        {Nfd("ドキュメント") + "/" + Nfd("バス.jpg"), "bus"},
    };
    for (const auto& [name, content] : files)
        dir.file(name, content);

    std::vector<CString> lines = Refill(dir.path());
    lines.resize(2);
    EXPECT_EQ(lines, (std::vector<CString>{Sjis("5個のﾌｧｲﾙを検出しました。"),
                                           Sjis("扱えない名前のﾌｧｲﾙ1個は一覧に含めていません。")}));
    const CString wave = *codec::fromUtf8(kWaveCliff, codec::Mapping::Jis);
    std::map<CString, QString> tooltips;
    for (int row = 0; row < Rows()->rowCount(); ++row) {
        const QModelIndex cell = Rows()->index(row, FileListModel::CurrentName);
        if (Rows()->data(cell, Qt::ForegroundRole).isValid())
            tooltips[Rows()->Text(row, FileListModel::CurrentName)] = Rows()->data(cell, Qt::ToolTipRole).toString();
    }
    const QString macOS = QStringLiteral("この名前はmacOSで書かれた形(濁点などが分かれた形)のままです。変換すると通常の形の名前に直ります。");
    EXPECT_EQ(Rows()->rowCount(), 5);
    EXPECT_EQ(tooltips, (std::map<CString, QString>{{Sjis("ガイド.jpg"), macOS}, {wave, macOS}, {Sjis("バス.jpg"), macOS}}));

    EXPECT_EQ(Convert(), std::vector<CString>{Sjis("★一括変換実行★ 3個のﾌｧｲﾙ名を変更しました。")});
    files["ガイド.jpg"] = files.extract(Nfd("ガイド.jpg")).mapped();
    files[kWaveCliff] = files.extract(Nfd(kWaveCliff)).mapped();
    files[Nfd("ドキュメント") + "/バス.jpg"] = files.extract(Nfd("ドキュメント") + "/" + Nfd("バス.jpg")).mapped();
    EXPECT_EQ(Files(dir.path()), files);
    TakeStages();
    EXPECT_TRUE(Marked().empty());
}

// A rule renames each name in the form it has: U+301C and U+2212 stay as typed, the
// Windows name stays Windows, the raw name becomes UTF-8; of the twins only the listed
// one is renamed.
TEST_F(JapaneseNames, RenamesKeepTheFormOfEachName)
{
    TestDir dir;
    TreeFiles files = MakeTree(dir);
    ListFolder(dir.path());
    Button("IDC_USE_PREFIX")->click();
    Button("IDC_PREFIX_CUSTOM")->click();
    Edit("IDC_PREFIX_TEXT")->setText(QStringLiteral("P"));
    TakeStages();

    EXPECT_EQ(Convert(), std::vector<CString>{Sjis("★一括変換実行★ 8個のﾌｧｲﾙ名を変更しました。")});
    for (const auto& [from, to] : std::map<std::string, std::string>{
             {kWaveDash, "P" + kWaveDash},
             {kMinus, "P" + kMinus},
             {kTilde, "P" + kTilde},
             {"普通.jpg", "P普通.jpg"},
             {Raw("テスト.jpg"), "Pテスト.jpg"},
             {Raw("旅行") + "/" + Raw("海.jpg"), Raw("旅行") + "/P海.jpg"},
             {Raw("旅行") + "/山.jpg", Raw("旅行") + "/P山.jpg"},
             {"twins/～a.jpg", "twins/P～a.jpg"}})
        files[to] = files.extract(from).mapped();
    EXPECT_EQ(Files(dir.path()), files);
}

// An output folder whose name is raw on disk is reached through that name; a new name
// the folder already holds in another form is refused as existing.
TEST_F(JapaneseNames, MovesIntoARawOutputFolderAndRefusesATwinName)
{
    TestDir dir;
    dir.file("in/〜夕焼け.jpg", "wave");
    dir.file("in/" + Raw("テスト.jpg"), "raw");
    dir.file("in/～a.jpg", "windows");
    dir.file(Raw("出力") + "/〜a.jpg", "jis already there");
    ListFolder(dir.path("in"));
    Button("IDC_OUT_OTHER")->click();
    Edit("IDC_OUT_DIR")->setText(QString::fromStdString(dir.path("出力")));
    TakeStages();

    EXPECT_EQ(Convert(), (std::vector<CString>{Sjis("ﾌｧｲﾙ名の変更に失敗しました。 (～a.jpg) "
                                                     "同じ名前のﾌｧｲﾙが既にあるため変更できません。 ﾌｫﾙﾀﾞ: " +
                                                     dir.path("in")),
                                                Sjis("★一括変換実行★ 2個のﾌｧｲﾙ名を変更しました。")}));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Files(dir.path()), (TreeFiles{{"in/～a.jpg", "windows"},
                                             {Raw("出力") + "/〜a.jpg", "jis already there"},
                                             {Raw("出力") + "/〜夕焼け.jpg", "wave"},
                                             {Raw("出力") + "/テスト.jpg", "raw"}}));
}

// 〜 as a Linux input method types it (U+301C) is accepted by the edit boxes as the
// CP932 character, and each file gets it in the form its own name has on disk.
TEST_F(JapaneseNames, APrefixTypedWithTheJisWaveDashIsAcceptedAndWrittenInEachNamesForm)
{
    TestDir dir;
    dir.file(kWaveDash, "wave");
    dir.file(kTilde, "tilde");
    ListFolder(dir.path());
    Button("IDC_USE_PREFIX")->click();
    Button("IDC_PREFIX_CUSTOM")->click();
    // An input method hands its text over as a commit, not as key presses.
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("\xE3\x80\x9C")); // U+301C
    QCoreApplication::sendEvent(Edit("IDC_PREFIX_TEXT"), &commit);
    EXPECT_EQ(qttext::toCp932(Edit("IDC_PREFIX_TEXT")->text()), Sjis("～"));
    TakeStages();
    EXPECT_TRUE(messages.empty());

    EXPECT_EQ(Convert(), std::vector<CString>{Sjis("★一括変換実行★ 2個のﾌｧｲﾙ名を変更しました。")});
    EXPECT_EQ(Files(dir.path()), (TreeFiles{{"〜" + kWaveDash, "wave"}, {"～" + kTilde, "tilde"}}));
}

} // namespace
