// 変換 with an output folder on the disks photos come on (an exFAT SD card, a FAT32
// stick, an NTFS drive), each a real disk through its FUSE driver, and its undo:
// every file's content checked before and after.

#include "MainDlgFixture.h"

#include "FuseDisk.h"
#include "TestDir.h"
#include "TreeContents.h"

#include <QAction>

#include <filesystem>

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

INSTANTIATE_TEST_SUITE_P(Disks, CameraCardPass,
                         ::testing::Values(DiskFormat::ExFat, DiskFormat::Fat32, DiskFormat::Ntfs),
                         [](const auto& info) { return std::string(DiskFormatName(info.param)); });

} // namespace
