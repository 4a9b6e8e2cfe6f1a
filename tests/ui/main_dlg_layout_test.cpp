// The main window as a small laptop screen shows it: 1366 x 768 at 96 dpi, of which
// a desktop leaves some 720 px to a window, title bar included.

#include "CaptionChecks.h"
#include "MainDlgFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>

#include <string>
#include <vector>

namespace {

// The window manager's frame is not drawn offscreen. Openbox adds 21 px (title bar
// and border); this leaves room for a title bar almost twice as tall.
constexpr int kScreenHeightForTheWindow = 720;
constexpr int kTitleBarAndFrame = 38;

// The whole rows the file list shows below its header.
int WholeRowsShown(const QTableView* list)
{
    return list->viewport()->height() / list->verticalHeader()->defaultSectionSize();
}

TEST_F(MainDlgTest, FitsASmallLaptopScreenWithEveryCaptionWhole)
{
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    ASSERT_EQ(dialog->logicalDpiY(), 96);
    EXPECT_LE(dialog->frameGeometry().height() + kTitleBarAndFrame, kScreenHeightForTheWindow)
        << "the window is " << dialog->frameGeometry().height() << " px tall inside its frame";
    EXPECT_GE(WholeRowsShown(ListView()), 10);
    ExpectEveryCaptionWhole(*dialog);
}

// The window can be maximised and resized either way; the file list takes every pixel
// it gains or gives up, down to a size at which every caption is still whole. The
// previews follow in width, painted to their right edge.
TEST_F(MainDlgTest, ResizingGivesTheRoomToTheFileList)
{
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    const QSize start = dialog->size();
    const QSize list = ListView()->size();
    const int logHeight = Log()->height();
    auto* preview = Control<QWidget>("IDC_RESULT_PREVIEW");

    dialog->resize(start + QSize(300, 200));
    QTest::qWait(20);
    EXPECT_EQ(ListView()->size(), list + QSize(300, 200));
    EXPECT_EQ(Log()->height(), logHeight);
    const QImage painted = preview->grab().toImage();
    EXPECT_EQ(painted.pixelColor(painted.width() - 1, painted.height() / 2), QColor(Qt::white));

    dialog->resize(dialog->minimumSizeHint());
    QTest::qWait(20);
    EXPECT_LT(dialog->height(), start.height());
    EXPECT_GE(WholeRowsShown(ListView()), 3);
    ExpectEveryCaptionWhole(*dialog);
}

// Tab visits the controls in the order of their table, the rules column in its place
// between the analysis and the preview, 変更ﾘｾｯﾄ beside 構成変更. Every rule is switched
// on first, so no control is passed over for being disabled; a group of radio buttons
// is one stop, its arrows move within it. Shift+Tab walks the same chain back.
TEST_F(MainDlgTest, TabFollowsTheOrderOfTheControls)
{
    const std::vector<std::string> chain = {
        "IDC_TARGET_DIR", "IDC_TARGET_BROWSE", "IDC_EXTENSIONS", "IDC_NO_SUBDIRS", "IDC_STD_DELIMS", "IDC_MARK_DELIM",
        "IDC_USE_SEQ", "IDC_DIGITS", "IDC_SEQ_PER_DAY", "IDC_USE_PREFIX", "IDC_PREFIX_ALLDIRS", "IDC_PREFIX_TEXT",
        "IDC_REPLACE_MARK", "IDC_REPLACE_TEXT", "IDC_OUT_SAME", "IDC_OUT_DIR", "IDC_OUT_BROWSE", "IDC_EDIT_ORDER", "IDC_RESET_ORDER",
        "IDC_LOG", "IDC_REMOVE", "IDC_REFRESH", "IDC_MOVE_UP", "IDC_MOVE_DOWN", "IDC_CONVERT", "IDC_FILE_LIST",
        "IDC_EXPORT"};
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    for (const char* rule : {"IDC_USE_SEQ", "IDC_USE_PREFIX", "IDC_PREFIX_CUSTOM", "IDC_REPLACE_MARK", "IDC_OUT_OTHER"})
        Button(rule)->click();

    const auto walk = [&](Qt::Key key) {
        Edit("IDC_TARGET_DIR")->setFocus();
        std::vector<std::string> visited;
        for (std::size_t step = 0; step < chain.size(); ++step) {
            QWidget* focus = QApplication::focusWidget();
            visited.push_back(focus ? focus->objectName().toStdString() : std::string("(none)"));
            QTest::keyClick(focus, key);
        }
        return visited;
    };
    EXPECT_EQ(walk(Qt::Key_Tab), chain);
    std::vector<std::string> back(chain.rbegin(), chain.rend() - 1);
    back.insert(back.begin(), chain.front());
    EXPECT_EQ(walk(Qt::Key_Backtab), back);
}

} // namespace
