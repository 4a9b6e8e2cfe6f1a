// 変換 with an output folder on the disks photos come on (an exFAT SD card, a FAT32
// stick, an NTFS drive), each a real disk through its FUSE driver, and its undo; the
// marks of what such a disk, or one of this platform, cannot hold: every file's
// content checked before and after.

#include "MainDlgFixture.h"

#include "FuseDisk.h"
#include "TestDir.h"
#include "TreeContents.h"

#include <QAction>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

class CameraCardPass : public MainDlgTest, public ::testing::WithParamInterface<DiskFormat> {
public:
    std::vector<CString> LinesOf(const std::function<void()>& action)
    {
        const int first = Log()->count();
        action();
        return LogFrom(first);
    }
};

// These disks keep no Unix owner or mode (the FAT32 driver does not even implement
// the calls), yet every file arrives whole, and leaves its folder only then; undo
// brings every file back to its folder on this disk. The FAT32 driver writes no name
// beyond ASCII (it refuses them as not permitted): those files stay where they are,
// each with its line. That driver also stamps a file it renames with the time of
// the rename, so moving back a file, whose source is set aside by a rename before its
// removal, finds its time changed whenever the two fall into different 2-second
// steps of FAT's clock; the file then stays on the card with its line. There the
// undo is held to losing nothing.
TEST_P(CameraCardPass, MovesIntoAnOutputFolderOnTheCardAndBack)
{
    FuseDisk card(GetParam());
    if (!card.mounted())
        GTEST_SKIP() << card.whyNot();
    const bool writesJapanese = GetParam() != DiskFormat::Fat32;
    TestDir dir;
    const TreeFiles files = {{"IMG_0001.JPG", "first photo"},
                             {"IMG_0002.JPG", std::string(300'000, 'p')},
                             {"夕焼け.jpg", "sunset"},
                             {"sub/海.jpg", "sea"}};
    for (const auto& [name, content] : files)
        dir.file(name, content);
    std::filesystem::create_directory(card.path("DCIM"));
    ListFolder(dir.path(), "jpg JPG");
    Button("IDC_OUT_OTHER")->click();
    Edit("IDC_OUT_DIR")->setText(QString::fromStdString(card.path("DCIM")));
    TakeStages();

    const int moved = writesJapanese ? 4 : 2;
    std::vector<CString> lines;
    TreeFiles onCard = {{"IMG_0001.JPG", "first photo"}, {"IMG_0002.JPG", std::string(300'000, 'p')}};
    TreeFiles left;
    if (writesJapanese) {
        onCard.insert({{"夕焼け.jpg", "sunset"}, {"海.jpg", "sea"}});
    } else {
        for (const auto& [name, folder] : {std::pair{"夕焼け.jpg", dir.path()}, {"海.jpg", dir.path() + "\\sub"}})
            lines.push_back(Sjis(std::string("ﾌｧｲﾙ名の変更に失敗しました。 (") + name +
                                 ") 書き込みが許可されていないため変更できません。 ﾌｫﾙﾀﾞ: ") +
                            folder);
        left = {{"夕焼け.jpg", "sunset"}, {"sub/海.jpg", "sea"}};
    }
    lines.push_back(Sjis("★一括変換実行★ " + std::to_string(moved) + "個のﾌｧｲﾙ名を変更しました。"));
    EXPECT_EQ(LinesOf([&] { Button("IDC_CONVERT")->click(); }), lines);
    TakeStages();
    EXPECT_EQ(Files(card.path("DCIM")), onCard);
    EXPECT_EQ(Files(dir.path()), left);

    const std::vector<CString> undoLines = LinesOf([&] { Control<QAction>("ID_EDIT_UNDO")->trigger(); });
    TakeStages();
    if (writesJapanese) {
        EXPECT_EQ(undoLines,
                  std::vector<CString>{Sjis("★元に戻す★ " + std::to_string(moved) + "個のﾌｧｲﾙ名を戻しました。")});
        EXPECT_EQ(Files(dir.path()), files);
        EXPECT_TRUE(Files(card.path()).empty());
        return;
    }
    TreeFiles everywhere = Files(dir.path());
    for (const auto& [name, content] : Files(card.path("DCIM")))
        everywhere.insert({name, content});
    EXPECT_EQ(everywhere, files) << "every file whole, at its folder or still on the card";
}

// Into an output folder on the card, the marks compare names as the card does and
// tell the names it cannot hold, red with their reason; 変換 then refuses those rows
// in the same words and moves the others. exFAT and FAT32 take photo.jpg and
// PHOTO.jpg for one name, NTFS keeps them apart; none takes a ":".
TEST_P(CameraCardPass, MarksWhatTheCardWouldRefuseAndRefusesItInTheSameWords)
{
    FuseDisk card(GetParam());
    if (!card.mounted())
        GTEST_SKIP() << card.whyNot();
    const bool folds = GetParam() != DiskFormat::Ntfs;
    TestDir dir;
    const TreeFiles files = {{"a/photo.jpg", "a"}, {"b/PHOTO.jpg", "b"}, {"c/keep.jpg", "c"}, {"d/a:b.jpg", "d"},
                             {"e/fine.jpg", "e"}};
    for (const auto& [name, content] : files)
        dir.file(name, content);
    std::filesystem::create_directory(card.path("DCIM"));
    std::ofstream(card.path("DCIM/KEEP.JPG")) << "card";
    ListFolder(dir.path());
    Button("IDC_OUT_OTHER")->click();
    Edit("IDC_OUT_DIR")->setText(QString::fromStdString(card.path("DCIM")));
    TakeStages();

    const QString caseOfRowAbove = QStringLiteral("上の行と大文字と小文字だけが違うﾌｧｲﾙ名になるため変更できません。");
    const QString caseOfFile = QStringLiteral("大文字と小文字だけが違う名前が既にあるため変更できません。");
    const QString character =
        QStringLiteral("出力先のﾃﾞｨｽｸでは使えない文字 (\" * : < > ? |) がﾌｧｲﾙ名にあるため変更できません。");
    const std::vector<QString> reasons = {{}, folds ? caseOfRowAbove : QString(), folds ? caseOfFile : QString(),
                                          character, {}};
    for (int row = 0; row < int(reasons.size()); ++row) {
        const QModelIndex cell = Rows()->index(row, FileListModel::ConvertedName);
        EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), reasons[std::size_t(row)]) << row;
        EXPECT_EQ(WillFail(Rows()->Mark(row)), !reasons[std::size_t(row)].isEmpty()) << row;
    }

    const auto failed = [&](const char* name, const QString& reason, const char* folder) {
        return Sjis("ﾌｧｲﾙ名の変更に失敗しました。 (") + name + ") " + qttext::toCp932(reason) + Sjis(" ﾌｫﾙﾀﾞ: ") +
               dir.path() + folder;
    };
    std::vector<CString> lines;
    TreeFiles onCard = {{"KEEP.JPG", "card"}, {"photo.jpg", "a"}, {"fine.jpg", "e"}};
    TreeFiles left = {{"d/a:b.jpg", "d"}};
    if (folds) {
        lines = {failed("PHOTO.jpg", caseOfRowAbove, "\\b"), failed("keep.jpg", caseOfFile, "\\c")};
        left.insert({{"b/PHOTO.jpg", "b"}, {"c/keep.jpg", "c"}});
    } else {
        onCard.insert({{"PHOTO.jpg", "b"}, {"keep.jpg", "c"}});
    }
    lines.push_back(failed("a:b.jpg", character, "\\d"));
    // A copy to the card is told when its batch is flushed, after the refusals.
    std::vector<CString> heard = LinesOf([&] { Button("IDC_CONVERT")->click(); });
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), Sjis("★一括変換実行★ " + std::to_string(folds ? 2 : 4) + "個のﾌｧｲﾙ名を変更しました。"));
    heard.pop_back();
    std::sort(heard.begin(), heard.end());
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(heard, lines);
    TakeStages();
    EXPECT_EQ(Files(card.path("DCIM")), onCard);
    EXPECT_EQ(Files(dir.path()), left);
}

// A name of 90 kana (in three parts, as the parser keeps them) is 96 UTF-16 units on
// the card and 276 bytes of UTF-8, over the 255 that a disk of this platform holds:
// moved off the card, its row is red with that reason, and 変換 leaves the file on the
// card with its line.
TEST_P(CameraCardPass, MarksANameTooLongForTheDiskItGoesTo)
{
    if (GetParam() == DiskFormat::Fat32)
        GTEST_SKIP() << "the FAT32 driver writes no name beyond ASCII";
    FuseDisk card(GetParam());
    if (!card.mounted())
        GTEST_SKIP() << card.whyNot();
    std::string kana;
    for (int i = 0; i < 30; ++i)
        kana += "あ";
    const std::string longName = kana + "_" + kana + "_" + kana + ".jpg";
    ASSERT_TRUE(std::ofstream(card.path(longName)) << "long");
    std::ofstream(card.path("short.jpg")) << "short";
    TestDir out;
    ListFolder(card.path());
    Button("IDC_OUT_OTHER")->click();
    Edit("IDC_OUT_DIR")->setText(QString::fromStdString(out.path()));
    TakeStages();

    const QString tooLong = QStringLiteral("ﾌｧｲﾙ名が出力先のﾃﾞｨｽｸには長すぎるため変更できません。");
    ASSERT_EQ(Column(FileListModel::CurrentName), (std::vector<CString>{"short.jpg", Sjis(longName)}));
    EXPECT_EQ(Rows()->Mark(0), RowMark::Renames);
    EXPECT_EQ(Rows()->index(1, FileListModel::ConvertedName).data(Qt::ToolTipRole).toString(), tooLong);

    EXPECT_EQ(LinesOf([&] { Button("IDC_CONVERT")->click(); }),
              (std::vector<CString>{Sjis("ﾌｧｲﾙ名の変更に失敗しました。 (" + longName + ") ") + qttext::toCp932(tooLong) +
                                        Sjis(" ﾌｫﾙﾀﾞ: ") + card.path(),
                                    Sjis("★一括変換実行★ 1個のﾌｧｲﾙ名を変更しました。")}));
    TakeStages();
    EXPECT_EQ(Files(card.path()), (TreeFiles{{longName, "long"}}));
    EXPECT_EQ(Files(out.path()), (TreeFiles{{"short.jpg", "short"}}));
}

INSTANTIATE_TEST_SUITE_P(Disks, CameraCardPass,
                         ::testing::Values(DiskFormat::ExFat, DiskFormat::Fat32, DiskFormat::Ntfs),
                         [](const auto& info) { return std::string(DiskFormatName(info.param)); });

} // namespace
