// What the window shows has to match what there is: the previews of a list that has
// emptied, and a target folder box that takes no typing.

#include "MainDlgFixture.h"

#include "StructView.h"
#include "TestDir.h"

#include <QApplication>
#include <QClipboard>

#include <filesystem>
#include <functional>

namespace {

class WindowCues : public MainDlgTest {
public:
    void SetUp() override
    {
        MainDlgTest::SetUp();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    CStructView* Preview(const char* name) { return Control<CStructView>(name); }

    // Whether the preview draws anything but its white ground.
    bool ShowsAName(const char* name)
    {
        const QImage shown = Preview(name)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (shown.pixel(x, y) != qRgb(255, 255, 255))
                    return true;
            }
        }
        return false;
    }
};

struct EmptyingCase {
    const char* what;
    std::function<void(WindowCues&, const TestDir&)> empty;
};

void PrintTo(const EmptyingCase& c, std::ostream* out)
{
    *out << c.what;
}

class ListThatEmpties : public WindowCues, public testing::WithParamInterface<EmptyingCase> {};

TEST_P(ListThatEmpties, LeavesBothPreviewsEmpty)
{
    TestDir dir;
    dir.file("photo_a.jpg", "a");
    ListFolder(dir.path());
    ASSERT_TRUE(ShowsAName("IDC_PARSE_PREVIEW"));
    ASSERT_TRUE(ShowsAName("IDC_RESULT_PREVIEW"));

    GetParam().empty(*this, dir);
    TakeStages();

    ASSERT_EQ(Rows()->rowCount(), 0);
    for (const char* preview : {"IDC_PARSE_PREVIEW", "IDC_RESULT_PREVIEW"}) {
        EXPECT_FALSE(ShowsAName(preview)) << preview;
        EXPECT_EQ(Preview(preview)->GetRecord().name[0], '\0') << preview;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ListThatEmpties,
    testing::Values(EmptyingCase{"every row removed",
                                 [](WindowCues& test, const TestDir&) {
                                     test.ListView()->selectAll();
                                     test.Button("IDC_REMOVE")->click();
                                 }},
                    EmptyingCase{"a refill that finds no file", [](WindowCues& test, const TestDir& dir) {
                                     std::filesystem::remove(dir.path("photo_a.jpg"));
                                     test.Button("IDC_REFRESH")->click();
                                 }}));

// The box takes no typing, so it is drawn on the dialog's face colour rather than as
// an edit box; its text can still be selected and copied.
TEST_F(WindowCues, TargetFolderBoxLooksReadOnlyAndItsTextCanBeCopied)
{
    QLineEdit* target = Edit("IDC_TARGET_DIR");
    const QString folder = QStringLiteral("/home/user/写真");
    target->setText(folder);
    // Inside the frame, right of any text.
    const auto ground = [](QLineEdit* edit) {
        return edit->grab().toImage().pixelColor(edit->width() - 6, edit->height() / 2);
    };
    EXPECT_EQ(ground(target), dialog->palette().color(QPalette::Window));
    EXPECT_NE(ground(target), ground(Edit("IDC_EXTENSIONS")));

    target->setFocus();
    QTest::keyClicks(target, QStringLiteral("x"));
    EXPECT_EQ(target->text(), folder);
    QTest::keySequence(target, QKeySequence::SelectAll);
    QTest::keySequence(target, QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), folder);
}

} // namespace
