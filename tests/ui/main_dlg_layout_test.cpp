// The main window as a small laptop screen shows it: 1366 x 768 at 96 dpi, of which
// a desktop leaves some 720 px to a window, title bar included.

#include "MainDlgFixture.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// The window manager's frame is not drawn offscreen. Openbox adds 21 px (title bar
// and border); this leaves room for a title bar almost twice as tall.
constexpr int kScreenHeightForTheWindow = 720;
constexpr int kTitleBarAndFrame = 38;

TEST_F(MainDlgTest, FitsASmallLaptopScreenWithEveryCaptionWhole)
{
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    ASSERT_EQ(dialog->logicalDpiY(), 96);
    EXPECT_LE(dialog->frameGeometry().height() + kTitleBarAndFrame, kScreenHeightForTheWindow)
        << "the window is " << dialog->frameGeometry().height() << " px tall inside its frame";

    // A caption is cut when its widget is narrower than its text needs.
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->isVisible())
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    }
    for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        // A push button's text needs less than its look asks for in width.
        const int needed = qobject_cast<const QPushButton*>(button)
                               ? button->fontMetrics().horizontalAdvance(button->text()) + 4
                               : button->sizeHint().width();
        EXPECT_GE(button->width(), needed) << button->objectName().toStdString();
    }
    for (const QGroupBox* group : dialog->findChildren<QGroupBox*>())
        EXPECT_GE(group->width(), group->fontMetrics().horizontalAdvance(group->title()) + 16)
            << group->title().toStdString();
}

} // namespace
