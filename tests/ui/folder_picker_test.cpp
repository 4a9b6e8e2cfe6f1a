#include "CaptionChecks.h"
#include "FolderPicker.h"
#include "FolderPickerDialog.h"
#include "FolderTreeModel.h"
#include "MessageBox.h"
#include "QtText.h"
#include "RawNameMarks.h"

#include "Cp932Text.h"
#include "TestDir.h"

#include "platform/codec.h"
#include "platform/filesystem.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

class FolderPicker : public testing::Test {
protected:
    void SetUp() override
    {
        SetFolderPickerHandler([this](QWidget*, const FolderRequest& request) {
            requests.push_back(request);
            return answer;
        });
        SetMessageHandler([this](const MessageRequest& request) {
            messages.push_back(request);
            return MessageAnswer::Ok;
        });
    }
    void TearDown() override
    {
        SetMessageHandler({});
        SetFolderPickerHandler({});
    }

    std::vector<FolderRequest> requests;
    std::optional<QString> answer;
    std::vector<MessageRequest> messages;
};

TEST_F(FolderPicker, StartsAtTheEditBoxFolderOnlyWhenItExists)
{
    TestDir dir;
    dir.file("plain.txt");
    struct Case {
        CString initial;
        QString start;
    };
    const Case cases[] = {
        {dir.path(), QString::fromStdString(dir.path())},
        {"", ""},
        {dir.path("missing"), ""},
        {dir.path("plain.txt"), ""},
    };
    for (const Case& c : cases) {
        requests.clear();
        CString result;
        BrowseForFolder(nullptr, c.initial, result);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].startFolder, c.start) << c.initial;
        EXPECT_EQ(requests[0].title, QStringLiteral("ﾌｫﾙﾀﾞを選択して下さい"));
    }
}

TEST_F(FolderPicker, AnswersTheChosenFolderAsCp932)
{
    struct Case {
        std::optional<QString> chosen;
        int answer;
        CString result;
        const char* message; // UTF-8; nullptr for none
    };
    const Case cases[] = {
        {QStringLiteral("/home/me/写真"), kFolderChosen, "/home/me/\x8e\xca\x90\x5e", nullptr},
        {std::nullopt, kFolderCancelled, "unchanged", nullptr},
        // A folder the system's text cannot hold is never handed on, and the user
        // hears why; the path shows "?" for each character it cannot hold.
        {QStringLiteral("/home/写真/café"), kFolderCancelled, "unchanged",
         "選択されたﾌｫﾙﾀﾞのﾊﾟｽにはｼﾌﾄJISで表せない文字が含まれているため、このﾌｫﾙﾀﾞは使用できません。\n"
         "/home/写真/caf?"},
        {QStringLiteral("/home/me/\U0001F600x"), kFolderCancelled, "unchanged",
         "選択されたﾌｫﾙﾀﾞのﾊﾟｽにはｼﾌﾄJISで表せない文字が含まれているため、このﾌｫﾙﾀﾞは使用できません。\n"
         "/home/me/?x"},
    };
    for (const Case& c : cases) {
        answer = c.chosen;
        messages.clear();
        CString result = "unchanged";
        EXPECT_EQ(BrowseForFolder(nullptr, "", result), c.answer);
        EXPECT_EQ(result, c.result);
        if (c.message) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, *codec::fromUtf8(c.message));
            EXPECT_EQ(messages[0].icon, MessageIcon::Warning);
        } else {
            EXPECT_TRUE(messages.empty());
        }
    }
}

// A folder of photos as an archive made on Windows unpacks beside folders made here:
// 写真 holds 京都, 古い写真 with its name in raw Shift-JIS bytes, a hidden folder and
// a file.
class RealPicker : public FolderPicker {
protected:
    void SetUp() override
    {
        FolderPicker::SetUp();
        SetFolderPickerHandler({});
        dir.folder("写真/京都");
        dir.folder("写真/.cache");
        dir.file("写真/メモ.txt");
        dir.folder("写真/" + Sjis("古い写真"));
    }

    // Runs the picker's real window from initial (CP932), lets act look at it and
    // press its buttons, and closes it if act did not.
    int Run(const CString& initial, const std::function<void(FolderPickerDialog&)>& act)
    {
        QTimer::singleShot(0, [&] {
            auto* window = qobject_cast<FolderPickerDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(window, nullptr);
            act(*window);
            if (window->isVisible())
                window->reject();
        });
        return BrowseForFolder(nullptr, initial, result);
    }

    static QTreeView* Tree(FolderPickerDialog& window)
    {
        return window.findChild<QTreeView*>(QStringLiteral("folderTree"));
    }
    static QString Shown(FolderPickerDialog& window)
    {
        return window.findChild<QLineEdit*>(QStringLiteral("folderPath"))->text();
    }
    static void Press(FolderPickerDialog& window, const QString& caption)
    {
        for (QPushButton* button : window.findChildren<QPushButton*>()) {
            if (button->text() == caption)
                button->click();
        }
    }

    TestDir dir;
    CString result = "unchanged";
};

// The raw folder is listed under its Japanese text, marked as the list marks raw
// names, and chosen by its path in the system's text, which reaches it on disk.
TEST_F(RealPicker, ListsARawFolderAndHandsItOn)
{
    const int answer = Run(Sjis(dir.path("写真")), [&](FolderPickerDialog& window) {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ExpectEveryCaptionWhole(window);
        EXPECT_TRUE(window.screen()->availableGeometry().contains(window.frameGeometry()));
        QTreeView* tree = Tree(window);
        const QModelIndex photos = tree->currentIndex();
        EXPECT_EQ(photos.data().toString(), QStringLiteral("写真"));
        EXPECT_TRUE(tree->isExpanded(photos));
        QStringList folders;
        for (int row = 0; row < tree->model()->rowCount(photos); ++row)
            folders << tree->model()->index(row, 0, photos).data().toString();
        EXPECT_EQ(folders, QStringList({QStringLiteral("京都"), QStringLiteral("古い写真")}));

        const QModelIndex raw = tree->model()->index(1, 0, photos);
        EXPECT_EQ(raw.data(Qt::ForegroundRole).value<QColor>(), RawNameColour());
        EXPECT_FALSE(raw.data(Qt::ToolTipRole).toString().isEmpty());
        EXPECT_FALSE(tree->model()->index(0, 0, photos).data(Qt::ForegroundRole).isValid());
        tree->setCurrentIndex(raw);
        EXPECT_EQ(Shown(window), QString::fromStdString(dir.path("写真/古い写真")));
        Press(window, QStringLiteral("OK"));
    });
    EXPECT_EQ(answer, kFolderChosen);
    EXPECT_EQ(result, Sjis(dir.path("写真/古い写真")));
    EXPECT_EQ(platform::nativePath(result), dir.path("写真/" + Sjis("古い写真")));
}

TEST_F(RealPicker, ListsARawFolderAndHandsItOnAtTwiceTheScale)
{
    ExpectPassesAtTwiceTheScale("RealPicker.ListsARawFolderAndHandsItOn");
}

// Where the window opens, and what its buttons answer.
TEST_F(RealPicker, OpensAtTheStartFolderAndAnswersItsButtons)
{
    const std::string home = QDir::homePath().toStdString();
    // An output folder may be relative to the current folder.
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.path())));
    struct Case {
        CString initial;
        std::string shown; // UTF-8, the path the window opens at
        QString button;
        int answer;
        CString result;
    };
    const Case cases[] = {
        {Sjis(dir.path("写真/京都")), dir.path("写真/京都"), QStringLiteral("OK"), kFolderChosen,
         Sjis(dir.path("写真/京都"))},
        {Sjis("写真/京都"), dir.path("写真/京都"), QStringLiteral("OK"), kFolderChosen, Sjis(dir.path("写真/京都"))},
        // A hidden folder is not in the tree; the window opens at the folder above it.
        {Sjis(dir.path("写真/.cache")), dir.path("写真"), QStringLiteral("OK"), kFolderChosen, Sjis(dir.path("写真"))},
        {"", home, QStringLiteral("OK"), kFolderChosen, Sjis(home)},
        {Sjis(dir.path("写真")), dir.path("写真"), QStringLiteral("ｷｬﾝｾﾙ"), kFolderCancelled, "unchanged"},
    };
    for (const Case& c : cases) {
        result = "unchanged";
        QString shown;
        EXPECT_EQ(Run(c.initial, [&](FolderPickerDialog& window) {
                      shown = Shown(window);
                      Press(window, c.button);
                  }),
                  c.answer)
            << c.initial;
        EXPECT_EQ(shown, QString::fromStdString(c.shown)) << c.initial;
        EXPECT_EQ(result, c.result) << c.initial;
    }
    QDir::setCurrent(current);
}

TEST_F(RealPicker, TreeModelStaysConsistentWhileFoldersAreRead)
{
    // Below the test folder, since the tester reads every folder it is given.
    FolderTreeModel folders(Sjis(dir.path()));
    QAbstractItemModelTester tester(&folders, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QModelIndex photos = folders.IndexOf(Sjis(dir.path("写真")));
    EXPECT_EQ(folders.PathAt(photos), Sjis(dir.path("写真")));
    EXPECT_EQ(folders.rowCount(photos), 2);
    // A folder without folders loses its expander once it has been read.
    const QModelIndex kyoto = folders.index(0, 0, photos);
    folders.fetchMore(kyoto);
    EXPECT_FALSE(folders.hasChildren(kyoto));
}

} // namespace
