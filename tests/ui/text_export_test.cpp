// The text output (ﾃｷｽﾄ出力) through the real dialog: name.csv in the target folder,
// created or emptied, with the converted list's lines as CP932 bytes and CR LF.

#include "MainDlgFixture.h"

#include "../platform/MoveTestSupport.h"
#include "AsNobody.h"
#include "TestDir.h"
#include "TreeContents.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

const char* const kListUpdated = "変換後のﾌｧｲﾙ名一覧を更新しました。";

CString WrittenLine(const std::string& folder)
{
    return Sjis("name.csvを書き出しました。 (") + folder + ")";
}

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
    EXPECT_EQ(LogFrom(first), (std::vector<CString>{Sjis(kListUpdated), WrittenLine(dir.path())}));
    EXPECT_TRUE(messages.empty());
    // The export starts no timer: nothing runs after it.
    EXPECT_EQ(TakeStages(), std::vector<Stage>{});
}

// A refill queued just before the click runs after the export: name.csv holds the
// rows the list showed when ﾃｷｽﾄ出力 was pressed.
TEST_F(MainDlgTest, RefillQueuedBeforeExportWaitsForIt)
{
    TestDir dir;
    dir.file("a.jpg");
    ListFolder(dir.path());
    dir.file("b.jpg");
    QCoreApplication::postEvent(dialog.get(), new StageEvent(UWM_REFRESH_LIST, 1));

    Button("IDC_EXPORT")->click();

    EXPECT_EQ(dir.read("name.csv"), "1,,,a,,,,,,,,jpg\r\n");
    TakeStages();
    EXPECT_EQ(Column(FileListModel::CurrentName), (std::vector<CString>{"a.jpg", "b.jpg"}));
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

// With no target folder there is nothing to write to, and a name.csv must never land
// in the root folder: the dialog starts so, and says nothing.
TEST_F(MainDlgTest, ExportWithoutATargetFolderWritesNothingAndSaysNothing)
{
    const bool rootHadOne = std::filesystem::exists("/name.csv");
    const int first = Log()->count();

    Button("IDC_EXPORT")->click();

    EXPECT_EQ(Log()->count(), first);
    EXPECT_TRUE(messages.empty());
    if (!rootHadOne) {
        EXPECT_FALSE(std::filesystem::exists("/name.csv"));
    }
}

// A name.csv that cannot be written is reported with its reason in a box, and no
// line claims it was written. Each case lists a folder on a real file system, then
// makes the folder refuse the file; the press on ﾃｷｽﾄ出力 runs as the user the case
// names.
TEST_F(MainDlgTest, ExportThatCannotBeWrittenSaysWhy)
{
    struct Case {
        const char* what;
        const char* reason;
        // Makes the folder, lists it, and answers the folder to export into, or an
        // empty text with the reason the case cannot run here.
        std::function<std::string(std::string& skip)> prepare;
        bool opens = false; // the file opens, and the converted list's stage runs
        bool asNobody = false;
    };
    TestDir dir;
    const auto put = [](const std::string& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    };
    movetest::ScopedMount readOnly("tmpfs", "size=1m");
    movetest::ScopedMount full("tmpfs", "size=4k");
    const Case cases[] = {
        {"a folder gone since it was listed", "ﾌｫﾙﾀﾞがありません",
         [&](std::string&) {
             dir.file("gone/a.jpg");
             ListFolder(dir.path("gone"));
             std::filesystem::remove_all(dir.path("gone"));
             return dir.path("gone");
         }},
        {"a folder the user may not write to", "書き込みが許可されていません",
         [&](std::string&) {
             dir.file("locked/a.jpg");
             chmod(dir.path().c_str(), 0755);
             chmod(dir.path("locked").c_str(), 0755);
             ListFolder(dir.path("locked"));
             return dir.path("locked");
         },
         false, true},
        {"a read-only disk", "読み取り専用のﾃﾞｨｽｸです",
         [&](std::string& skip) {
             if (!readOnly.mounted())
                 return (skip = "cannot mount tmpfs here", std::string());
             const std::string folder = readOnly.dir().path();
             put(folder + "/a.jpg", "a");
             put(folder + "/name.csv", "old line\r\n");
             ListFolder(folder);
             if (mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                 return (skip = "cannot make the tmpfs read-only", std::string());
             return folder;
         }},
        // The file opens, and the lines fill the one page the disk holds.
        {"a disk that fills while the lines are written", "ﾃﾞｨｽｸに空きがありません",
         [&](std::string& skip) {
             if (!full.mounted())
                 return (skip = "cannot mount tmpfs here", std::string());
             for (int i = 0; i < 300; ++i)
                 put(full.dir().path("photo_of_the_trip_" + std::to_string(i) + ".jpg"), "");
             ListFolder(full.dir().path());
             return full.dir().path();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string skip;
        const std::string folder = c.prepare(skip);
        if (folder.empty()) {
            std::cout << "[  SKIPPED ] " << c.what << ": " << skip << std::endl;
            continue;
        }
        const bool existed = std::filesystem::exists(folder);
        const TreeFiles before = existed ? Files(folder) : TreeFiles{};
        messages.clear();
        const int first = Log()->count();
        {
            std::optional<AsNobody> nobody;
            if (c.asNobody && !nobody.emplace().active()) {
                std::cout << "[  SKIPPED ] " << c.what << ": not root, cannot become nobody" << std::endl;
                continue;
            }
            Button("IDC_EXPORT")->click();
        }

        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, Sjis("name.csvを書き出せませんでした。\n") + folder + "\n(" + Sjis(c.reason) + ")");
        EXPECT_EQ(messages[0].icon, MessageIcon::Stop);
        EXPECT_EQ(LogFrom(first), c.opens ? std::vector<CString>{Sjis(kListUpdated)} : std::vector<CString>{});
        // A file that could not be opened leaves the folder as it was.
        if (!c.opens) {
            EXPECT_EQ(existed ? Files(folder) : TreeFiles{}, before);
        }
    }
}

} // namespace
