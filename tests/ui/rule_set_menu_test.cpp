// Rule sets through the window's ﾌｧｲﾙ menu: every control and the element order go
// into the file and come back from it, the list and the names on disk follow a loaded
// rule set, and a file that does not read, or cannot be written, changes nothing.

#include "MainDlgFixture.h"

#include "../platform/MoveTestSupport.h"
#include "AsNobody.h"
#include "PhotoFiles.h"
#include "RuleFileDialog.h"
#include "TestDir.h"
#include "TreeContents.h"

#include "engine/RuleSet.h"
#include "platform/filesystem.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QTimer>

#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

namespace {

class RuleSetMenu : public MainDlgTest {
public:
    void SetUp() override
    {
        MainDlgTest::SetUp();
        SetRuleFileHandler([this](QWidget*, const RuleFileRequest& request) {
            fileRequests.push_back(request);
            return fileAnswer;
        });
    }

    void TearDown() override
    {
        SetRuleFileHandler({});
        MainDlgTest::TearDown();
    }

    // Chooses the menu item with the file dialog answering path (nothing: cancelled),
    // and lets the stages it starts run to their end.
    std::vector<Stage> Choose(const char* action, std::optional<std::string> path)
    {
        fileAnswer = path ? std::optional<QString>(QString::fromStdString(*path)) : std::nullopt;
        Control<QAction>(action)->trigger();
        return TakeStages();
    }
    std::vector<Stage> Save(const std::string& path) { return Choose("ID_FILE_SAVE_RULES", path); }
    std::vector<Stage> Load(const std::string& path) { return Choose("ID_FILE_LOAD_RULES", path); }

    // What the window saves now.
    std::string Saved()
    {
        const std::string path = dir.path("saved-now.fylora-rules");
        Save(path);
        std::string text = dir.read("saved-now.fylora-rules");
        std::filesystem::remove(path);
        return text;
    }

    CString Internal(const std::string& relative) { return *platform::internalPath(dir.path(relative)); }

    std::optional<QString> fileAnswer;
    std::vector<RuleFileRequest> fileRequests;
    TestDir dir;
};

// Every rule differs from the start, the element order in each of its kinds of mark.
RuleSet EveryRuleChanged(const CString& target, const CString& outDir)
{
    RuleSet rules = StartRuleSet();
    ConvertSettings& s = rules.settings;
    s.targetDir = target;
    s.extensions = "jpg txt";
    s.noSubdirs = true;
    s.stdDelims = "_-" + Sjis("ｰ");
    s.markDelim = "@@";
    s.useSeq = true;
    s.digits = 4;
    s.seqPerDay = true;
    s.usePrefix = true;
    s.prefixMode = PrefixMode::Custom;
    s.prefixText = Sjis("旅行") + kSo;
    s.dateFormat = "%Y.%m";
    s.dateFallback = false;
    s.orderByDate = true;
    s.replaceMark = true;
    s.replaceText = "+";
    s.outMode = OutMode::Other;
    s.outDir = outDir;
    rules.order.SetEntries({8, 1792, 7, 1536, 6, 1280, 5, 1024, 4, 768, 3, 512, 2, 256, 1});
    rules.order.MarkDeleted(3);
    rules.order.MarkDeleted(1280);
    rules.order.SetDelimiterText(2, "");
    rules.order.SetDelimiterText(3, kDa.c_str());
    rules.order.SetSeqPosition(SeqPosition::Behind);
    return rules;
}

// A window at its start saves the engine's start rules; a rule set loaded sets every
// control and the element order, so that saving again writes the very same file.
TEST_F(RuleSetMenu, LoadedRulesSaveAgainByteForByte)
{
    dir.file("photos/a_1.jpg", "a");
    EXPECT_EQ(Saved(), WriteRuleSet(StartRuleSet()));
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_EQ(fileRequests[0].use, RuleFileUse::Save);
    EXPECT_EQ(fileRequests[0].title, QStringLiteral("ﾙｰﾙを保存"));

    const RuleSet changed = EveryRuleChanged(Internal("photos"), Internal("out"));
    RuleSet noButtons = changed;
    noButtons.settings.prefixMode = PrefixMode::None;
    noButtons.settings.outMode = OutMode::None;
    noButtons.settings.digits = 0;
    RuleSet start = StartRuleSet();
    start.settings.targetDir = Internal("photos");
    for (const RuleSet& rules : {changed, noButtons, start}) {
        const std::string text = WriteRuleSet(rules);
        SCOPED_TRACE(text);
        dir.file("loaded.fylora-rules", text);
        fileRequests.clear();
        const std::vector<Stage> stages = Load(dir.path("loaded.fylora-rules"));
        EXPECT_TRUE(messages.empty());
        EXPECT_FALSE(stages.empty()) << "a refill follows";
        EXPECT_EQ(Saved(), text);
        ASSERT_EQ(fileRequests.size(), 2u);
        EXPECT_EQ(fileRequests[0].use, RuleFileUse::Load);
        EXPECT_EQ(fileRequests[0].title, QStringLiteral("ﾙｰﾙを読み込む"));
        EXPECT_EQ(fileRequests[1].startFolder, QString::fromStdString(dir.path("photos")))
            << "the dialog opens in the target folder";
    }
    // A rule set that names no folder keeps the one at hand.
    dir.file("no-folder.fylora-rules", WriteRuleSet(StartRuleSet()));
    Load(dir.path("no-folder.fylora-rules"));
    EXPECT_EQ(Saved(), WriteRuleSet(start));
}

// The rules of a file are the rules the list follows: the walk's rows put in the order
// of their dates taken, the new names composed, and 変換 renaming the files on disk.
TEST_F(RuleSetMenu, LoadedRulesRenameTheFilesOnDisk)
{
    LocalZone zone{"JST-9"};
    dir.folder("photos");
    WritePhoto(dir.path("photos/a_1.jpg"), {{"Exif.Photo.DateTimeOriginal", "2024:05:04 10:00:00"}});
    WritePhoto(dir.path("photos/b_2.jpg"), {{"Exif.Photo.DateTimeOriginal", "2024:05:03 10:00:00"}});
    dir.file("photos/notes.txt", "not listed");
    const TreeFiles before = Files(dir.path("photos"));
    dir.file("trip.fylora-rules", "fylora-rules 1\n"
                                  "target=" + dir.path("photos") + "\n"
                                  "extensions=jpg\n"
                                  "sequence=yes\n"
                                  "digits=2\n"
                                  "prefix=yes\n"
                                  "prefix-mode=text\n"
                                  "prefix-text=旅\n"
                                  "order-by-date=yes\n"
                                  "order=e2 d1=\"-\" e1 d2 e3 d3 e4 d4 e5 d5 e6 d6 e7 d7 e8\n");
    const int first = Log()->count();
    Load(dir.path("trip.fylora-rules"));

    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Column(FileListModel::CurrentName), (std::vector<CString>{"b_2.jpg", "a_1.jpg"}));
    const std::vector<CString> log = LogFrom(first);
    EXPECT_NE(std::find(log.begin(), log.end(), Sjis("ﾌｧｲﾙ名ﾘｽﾄを撮影日時順に並べ替えました。")), log.end());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), Sjis("ﾙｰﾙを読み込みました。 (") + dir.path("trip.fylora-rules") + ")");
    const std::vector<CString> expected = {Sjis("01 旅2-b.jpg"), Sjis("02 旅1-a.jpg")};
    EXPECT_EQ(Column(FileListModel::ConvertedName), expected);

    Button("IDC_CONVERT")->click();
    TakeStages();
    EXPECT_EQ(Files(dir.path("photos")), (TreeFiles{{"01 旅2-b.jpg", before.at("b_2.jpg")},
                                                    {"02 旅1-a.jpg", before.at("a_1.jpg")},
                                                    {"notes.txt", "not listed"}}));
}

// Without the seam the toolkit's own dialog opens, not the desktop's, so it speaks the
// program's language; it lists rule files, starts where it is asked to, and gives a
// name typed without an ending the rule files' ending.
TEST(RuleFileDialog, IsTheToolkitsOwnAndGivesTheEnding)
{
    TestDir dir;
    dir.file("trip.fylora-rules", "fylora-rules 1\n");
    const QString folder = QString::fromStdString(dir.path());
    for (const RuleFileUse use : {RuleFileUse::Load, RuleFileUse::Save}) {
        SCOPED_TRACE(use == RuleFileUse::Save ? "save" : "load");
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = true;
            EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
            EXPECT_EQ(dialog->acceptMode(), use == RuleFileUse::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
            EXPECT_EQ(dialog->nameFilters().front(), QStringLiteral("ﾙｰﾙﾌｧｲﾙ (*.fylora-rules)"));
            EXPECT_EQ(dialog->directory().absolutePath(), folder);
            dialog->selectFile(use == RuleFileUse::Save ? QStringLiteral("new") : QStringLiteral("trip.fylora-rules"));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const std::optional<QString> chosen = ChooseRuleFile(nullptr, use, folder);
        EXPECT_TRUE(seen);
        EXPECT_EQ(chosen, folder + (use == RuleFileUse::Save ? "/new.fylora-rules" : "/trip.fylora-rules"));
    }
}

struct BadFile {
    const char* what;
    std::optional<std::string> content; // nothing: no such file
    const char* message;
};

// A file that does not read as a rule set is named in a box with its reason, and
// nothing of the window changes: no control, no stage, no row.
TEST_F(RuleSetMenu, FileThatDoesNotReadChangesNothing)
{
    dir.file("photos/a_1.jpg", "a");
    ListFolder(dir.path("photos"));
    Button("IDC_USE_SEQ")->click();
    TakeStages();
    const std::string rules = Saved();
    const std::vector<CString> names = Column(FileListModel::ConvertedName);

    const std::string valid = WriteRuleSet(StartRuleSet());
    const BadFile cases[] = {
        {"name.csv", std::string("1,,,a,1,,,,,,,jpg\r\n"), "Fyloraのﾙｰﾙﾌｧｲﾙではありません"},
        {"a long file behind a first line", "fylora-rules 1\n#" + std::string(kMaxRuleSetBytes, 'x') + "\n",
         "Fyloraのﾙｰﾙﾌｧｲﾙではありません"},
        {"a later version", "fylora-rules 2\n" + valid.substr(valid.find('\n') + 1),
         "新しい版のFyloraで保存されたﾙｰﾙﾌｧｲﾙです"},
        {"a value cut short", valid.substr(0, valid.find("digits=") + 6) + "\n", "8行目が「項目=値」の形ではありません"},
        {"a bad value", "fylora-rules 1\nsequence=no\n\ndigits=12\n", "4行目の項目「digits」の値が正しくありません"},
        {"an unknown key", "fylora-rules 1\n色=赤\n", "2行目の「色」という項目はありません"},
        {"a repeated key", "fylora-rules 1\nprefix=yes\nprefix=no\n", "3行目の項目「prefix」は2度目です"},
    };
    const CString prefix = Sjis("ﾙｰﾙﾌｧｲﾙとして読めないため、設定は変更していません。\n");
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.what);
        dir.file("bad.fylora-rules", *c.content);
        messages.clear();
        const int first = Log()->count();
        EXPECT_EQ(Load(dir.path("bad.fylora-rules")), std::vector<Stage>{});
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, prefix + dir.path("bad.fylora-rules") + "\n(" + Sjis(c.message) + ")");
        EXPECT_EQ(messages[0].icon, MessageIcon::Stop);
        EXPECT_EQ(LogFrom(first), std::vector<CString>{});
        EXPECT_EQ(Column(FileListModel::ConvertedName), names);
        messages.clear();
        EXPECT_EQ(Saved(), rules);
    }

    messages.clear();
    EXPECT_EQ(Load(dir.path("none.fylora-rules")), std::vector<Stage>{});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, Sjis("ﾙｰﾙﾌｧｲﾙを読み込めませんでした。\n") + dir.path("none.fylora-rules") + "\n(" +
                                    Sjis("ﾌｧｲﾙがありません") + ")");
    messages.clear();
    EXPECT_EQ(Choose("ID_FILE_LOAD_RULES", std::nullopt), std::vector<Stage>{}) << "cancelled";
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Saved(), rules);
}

// A save that fails says why, and an earlier file of that name stays whole: on a
// folder gone, one the user may not write to, a read-only disk and a disk that fills
// while the file is written.
TEST_F(RuleSetMenu, SaveThatFailsKeepsTheEarlierFile)
{
    struct Case {
        const char* what;
        const char* reason;
        // The folder to save into, or empty with the reason the case cannot run here.
        std::function<std::string(std::string& skip)> prepare;
        bool asNobody = false;
    };
    movetest::ScopedMount readOnly("tmpfs", "size=1m");
    movetest::ScopedMount full("tmpfs", "size=4k");
    const std::string earlier = "fylora-rules 1\ndigits=3\n";
    const auto withEarlier = [&](const std::string& folder) {
        std::ofstream(folder + "/my.fylora-rules", std::ios::binary) << earlier;
        return folder;
    };
    const Case cases[] = {
        {"a folder gone", "ﾌｫﾙﾀﾞがありません", [&](std::string&) { return dir.path("gone"); }},
        {"a folder nobody may write to", "書き込みが許可されていません",
         [&](std::string&) {
             chmod(dir.path().c_str(), 0755);
             return withEarlier(dir.folder("locked"));
         },
         true},
        {"a read-only disk", "読み取り専用のﾃﾞｨｽｸです",
         [&](std::string& skip) {
             if (!readOnly.mounted())
                 return (skip = "cannot mount tmpfs here", std::string());
             const std::string folder = withEarlier(readOnly.dir().path());
             if (mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                 return (skip = "cannot make the tmpfs read-only", std::string());
             return folder;
         }},
        // The earlier file takes the one page the disk holds.
        {"a full disk", "ﾃﾞｨｽｸに空きがありません",
         [&](std::string& skip) {
             if (!full.mounted())
                 return (skip = "cannot mount tmpfs here", std::string());
             return withEarlier(full.dir().path());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string skip;
        const std::string folder = c.prepare(skip);
        if (folder.empty()) {
            std::cout << "[  SKIPPED ] " << c.what << ": " << skip << std::endl;
            continue;
        }
        const TreeFiles before = std::filesystem::exists(folder) ? Files(folder) : TreeFiles{};
        messages.clear();
        const int first = Log()->count();
        {
            std::optional<AsNobody> nobody;
            if (c.asNobody && !nobody.emplace().active()) {
                std::cout << "[  SKIPPED ] " << c.what << ": not root, cannot become nobody" << std::endl;
                continue;
            }
            Save(folder + "/my.fylora-rules");
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, Sjis("ﾙｰﾙを保存できませんでした。\n") + folder + "/my.fylora-rules\n(" +
                                        Sjis(c.reason) + ")");
        EXPECT_EQ(LogFrom(first), std::vector<CString>{});
        EXPECT_EQ(std::filesystem::exists(folder) ? Files(folder) : TreeFiles{}, before);
    }
}

} // namespace
