// The target folder as the desktop hands it over: the command line of a file manager's
// "open with" or bulk renamer, and a folder dropped on the window. Each ends as the
// folder picker does, with its checks and messages.

#include "MainDlgFixture.h"
#include "TestDir.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

// photos holds a.jpg, b.jpg, note.txt and sub/c.jpg; the extensions box is empty, so
// every file is listed.
class OpenFromDesktop : public MainDlgTest {
public:
    void SetUp() override
    {
        MainDlgTest::SetUp();
        for (const char* name : {"a.jpg", "b.jpg", "note.txt", "sub/c.jpg"})
            dir.file(std::string("photos/") + name, name);
    }

    // The current path and name of every row, as one text each.
    std::vector<CString> Listed()
    {
        std::vector<CString> listed;
        for (int row = 0; row < Rows()->rowCount(); ++row)
            listed.push_back(Rows()->Text(row, FileListModel::CurrentPath) + "|" +
                             Rows()->Text(row, FileListModel::CurrentName));
        return listed;
    }

    // Sends a drag onto the file list and, when it is accepted, the drop, as a file
    // manager's drag of one entry arrives; answers whether the drag was taken. The
    // address is built from the path's bytes, so a raw name goes over unchanged.
    bool DropPath(const std::string& nativePath)
    {
        QMimeData data;
        data.setUrls({QUrl::fromEncoded("file://" + QByteArray::fromStdString(nativePath).toPercentEncoding("/"))});
        QWidget* target = ListView()->viewport();
        const QPointF where(target->width() / 2.0, target->height() / 2.0);
        QDragEnterEvent enter(where.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        TakeStages();
        return drop.isAccepted();
    }

    TestDir dir;
};

TEST_F(OpenFromDesktop, AFolderOnTheCommandLineIsListedWhole)
{
    dialog->OpenStartTarget(ReadStartArguments({dir.path("photos")}));
    TakeStages();
    EXPECT_EQ(Edit("IDC_TARGET_DIR")->text().toStdString(), dir.path("photos"));
    EXPECT_EQ(Listed(), (std::vector<CString>{"|a.jpg", "|b.jpg", "|note.txt", "\\sub|c.jpg"}));
    EXPECT_TRUE(messages.empty());
}

// A file manager hands its selection to a bulk renamer: only those files are listed,
// until the picker names a folder again, which lists the whole of it.
TEST_F(OpenFromDesktop, FilesOnTheCommandLineAreTheOnlyRowsUntilAFolderIsPicked)
{
    const int firstLine = Log()->count();
    dialog->OpenStartTarget(ReadStartArguments({dir.path("photos/sub/c.jpg"), dir.path("photos/b.jpg")}));
    TakeStages();
    EXPECT_EQ(Edit("IDC_TARGET_DIR")->text().toStdString(), dir.path("photos"));
    EXPECT_EQ(Listed(), (std::vector<CString>{"|b.jpg", "\\sub|c.jpg"}));
    EXPECT_EQ(LogFrom(firstLine).front(), Sjis("2個のﾌｧｲﾙを検出しました。"));

    Button("IDC_REFRESH")->click();
    TakeStages();
    EXPECT_EQ(Rows()->rowCount(), 2) << "a refresh keeps to the files named";

    pickerAnswer = QString::fromStdString(dir.path("photos"));
    Button("IDC_TARGET_BROWSE")->click();
    TakeStages();
    EXPECT_EQ(Rows()->rowCount(), 4);
}

TEST_F(OpenFromDesktop, PathsThatAreNeitherAFolderNorAFileAreNamedAndLeftOut)
{
    const std::string gone = dir.path("photos/gone.jpg");
    dialog->OpenStartTarget(ReadStartArguments({dir.path("photos/a.jpg"), gone}));
    TakeStages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, Sjis("次のﾊﾟｽはﾌｫﾙﾀﾞでもﾌｧｲﾙでもないため開けません。\n") + gone);
    EXPECT_EQ(Listed(), (std::vector<CString>{"|a.jpg"}));
}

// A start on nothing leaves the window exactly as it opens.
TEST_F(OpenFromDesktop, NothingOnTheCommandLineChangesNothing)
{
    dialog->OpenStartTarget(ReadStartArguments({}));
    EXPECT_TRUE(TakeStages().empty());
    EXPECT_TRUE(Edit("IDC_TARGET_DIR")->text().isEmpty());
    EXPECT_TRUE(messages.empty());
}

// The drop reaches the folder through the address's bytes, so a folder whose name is
// raw Shift-JIS on disk is opened and listed under its Japanese text.
TEST_F(OpenFromDesktop, ADroppedFolderBecomesTheTargetAlsoWithARawName)
{
    const std::string raw = Sjis("古い写真");
    dir.file("photos/" + raw + "/d.jpg", "d");
    ASSERT_TRUE(DropPath(dir.path("photos/" + raw)));
    EXPECT_EQ(qttext::toCp932(Edit("IDC_TARGET_DIR")->text()), dir.path("photos/") + raw);
    EXPECT_EQ(Listed(), (std::vector<CString>{"|d.jpg"}));
    EXPECT_TRUE(messages.empty());

    ASSERT_TRUE(DropPath(dir.path("photos")));
    EXPECT_EQ(Rows()->rowCount(), 5);
}

TEST_F(OpenFromDesktop, ADroppedFileIsNotTakenAndAFolderShiftJisCannotHoldIsRefused)
{
    EXPECT_FALSE(DropPath(dir.path("photos/a.jpg")));
    EXPECT_TRUE(Edit("IDC_TARGET_DIR")->text().isEmpty());

    const std::string accented = dir.folder("photos/caf\xC3\xA9");
    EXPECT_TRUE(DropPath(accented)) << "the drop is taken and answered";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              Sjis("選択されたﾌｫﾙﾀﾞのﾊﾟｽにはｼﾌﾄJISで表せない文字が含まれているため、このﾌｫﾙﾀﾞは使用できません。\n") +
                  qttext::toCp932Shown(QString::fromStdString(accented)));
    EXPECT_TRUE(Edit("IDC_TARGET_DIR")->text().isEmpty());
}

} // namespace
