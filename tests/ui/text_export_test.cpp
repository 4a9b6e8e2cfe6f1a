// The text output (ﾃｷｽﾄ出力) through the real dialog: name.csv in the target folder,
// created or emptied, with the converted list's lines as CP932 bytes and CR LF.

#include "MainDlgFixture.h"

#include "TestDir.h"

#include <filesystem>

namespace {

const char* const kListUpdated = "変換後のﾌｧｲﾙ名一覧を更新しました。";

TEST_F(MainDlgTest, ExportWritesTheListAsCp932LinesInTheTargetFolder)
{
    TestDir dir;
    dir.file("a b.jpg");
    dir.file("旅行/2006-05-03_旅行_1.jpg");
    dir.file("旅行/2006-05-03_旅行_2.jpg");
    // A longer old file must not leave its tail behind.
    dir.file("name.csv", std::string(500, 'x'));
    ListFolder(dir.path());
    Button("IDC_USE_SEQ")->click();
    TakeStages();
    const int first = Log()->count();

    Button("IDC_EXPORT")->click();

    EXPECT_EQ(dir.read("name.csv"), "1,,,a,b,,,,,,,jpg\r\n"
                                        + Sjis("1,\\旅行,,2006,05,03,旅行,1,,,,jpg\r\n"
                                               "2,\\旅行,,2006,05,03,旅行,2,,,,jpg\r\n"));
    EXPECT_EQ(LogFrom(first), std::vector<CString>{Sjis(kListUpdated)});
    // The export starts no timer: nothing runs after it.
    EXPECT_EQ(TakeStages(), std::vector<Stage>{});
}

TEST_F(MainDlgTest, ExportOfAnEmptyListEmptiesTheFile)
{
    TestDir dir;
    dir.file("name.csv", "old line\r\n");
    Edit("IDC_TARGET_DIR")->setText(QString::fromStdString(dir.path()));

    Button("IDC_EXPORT")->click();

    EXPECT_TRUE(dir.exists("name.csv"));
    EXPECT_EQ(dir.read("name.csv"), "");
}

// Neither a missing target folder nor none at all gets a file or a word: the dialog
// starts with no target folder, and a name.csv must never land in the root folder.
TEST_F(MainDlgTest, ExportWithoutATargetFolderWritesNothingAndSaysNothing)
{
    TestDir dir;
    const bool rootHadOne = std::filesystem::exists("/name.csv");
    for (const std::string& target : {std::string(), dir.path("gone")}) {
        SCOPED_TRACE(target);
        Edit("IDC_TARGET_DIR")->setText(QString::fromStdString(target));
        const int first = Log()->count();

        Button("IDC_EXPORT")->click();

        EXPECT_EQ(Log()->count(), first);
        EXPECT_TRUE(messages.empty());
    }
    EXPECT_FALSE(dir.exists("gone"));
    if (!rootHadOne) {
        EXPECT_FALSE(std::filesystem::exists("/name.csv"));
    }
}

} // namespace
