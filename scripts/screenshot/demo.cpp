// The program as scripts/screenshot.sh pictures it: the real start-up and main
// dialog, with a demo folder picked through the folder picker's seam (as a user would
// pick it) and a few rules switched on, so that the picture shows a filled list and
// both previews. It then opens the window to be pictured: the main window itself, as
// it opens or maximised, the element order editor or the folder picker, the last two
// as their buttons open them; or, for "date", the main window with the date-taken
// prefix, the numbers restarting each day and the rows ordered by date taken. The
// tool's own arguments are not handed to the program.
//   fylora_screenshot_demo <folder> [main|maximised|order|picker|date]

#include "FileListModel.h"
#include "FixedText.h"
#include "FolderPicker.h"
#include "FyloraApp.h"
#include "FyloraDlg.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

#include <cstdio>

namespace {

// The row the previews show: a name with the specified delimiter string in it; in
// the picture of the date-taken prefix, a phone's photo between the camera's.
constexpr const char* kShownName = "清水寺_01.jpg";
constexpr const char* kShownDatedName = "PXL_20240503_101530.jpg";

CFyloraDlg* MainDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<CFyloraDlg*>(widget))
            return dialog;
    }
    return nullptr;
}

template <class Widget>
Widget* Control(CFyloraDlg* dialog, const char* name)
{
    return dialog->findChild<Widget*>(QString::fromLatin1(name));
}

void SetUpRules(CFyloraDlg* dialog)
{
    Control<QLineEdit>(dialog, "IDC_EXTENSIONS")->setText(QStringLiteral("jpg JPG"));
    Control<QAbstractButton>(dialog, "IDC_USE_SEQ")->click();
    Control<QLineEdit>(dialog, "IDC_DIGITS")->setText(QStringLiteral("3"));
    Control<QLineEdit>(dialog, "IDC_MARK_DELIM")->setText(QStringLiteral("_"));
    Control<QAbstractButton>(dialog, "IDC_REPLACE_MARK")->click();
    Control<QLineEdit>(dialog, "IDC_REPLACE_TEXT")->setText(QStringLiteral("-"));
}

// A trip's photos and videos from a camera and a phone gathered into the target
// folder, named by their dates taken (the first preset and a "_"), numbered anew on
// each day.
void SetUpDateRules(CFyloraDlg* dialog)
{
    Control<QLineEdit>(dialog, "IDC_EXTENSIONS")->setText(QStringLiteral("jpg JPG mp4"));
    Control<QAbstractButton>(dialog, "IDC_SEQ_PER_DAY")->click();
    Control<QAbstractButton>(dialog, "IDC_USE_PREFIX")->click();
    Control<QAbstractButton>(dialog, "IDC_PREFIX_DATE")->click();
    Control<QComboBox>(dialog, "IDC_PREFIX_DATE_FORMAT")->setEditText(QStringLiteral("%Y%m%d_%H%M%S_"));
    Control<QAbstractButton>(dialog, "IDC_OUT_OTHER")->click();
}

// Once the list is filled, the previews are moved to a row more telling than row 0.
void SelectShownRow(CFyloraDlg* dialog, const char* name)
{
    auto* view = Control<QTableView>(dialog, "IDC_FILE_LIST");
    const auto* rows = static_cast<const FileListModel*>(view->model());
    const CString shown = Cp932(name);
    for (int row = 0; row < rows->rowCount(); ++row) {
        if (rows->Text(row, FileListModel::CurrentName) == shown)
            view->selectRow(row);
    }
}

// Opens the window the picture is of, over the main window, as its button does.
void OpenPictured(CFyloraDlg* dialog, const QString& window)
{
    if (window == QLatin1String("maximised")) {
        dialog->showMaximized();
    } else if (window == QLatin1String("order")) {
        Control<QAbstractButton>(dialog, "IDC_EDIT_ORDER")->click();
    } else if (window == QLatin1String("picker")) {
        // The real picker, on the demo folder that the target box names.
        SetFolderPickerHandler({});
        Control<QAbstractButton>(dialog, "IDC_TARGET_BROWSE")->click();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString window = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("main");
    // The program starts as from its menu entry, without arguments: the folder comes
    // through the picker, as a user would pick it.
    int programArgc = 1;
    CFyloraApp app(programArgc, argv);
    SetFolderPickerHandler([folder](QWidget*, const FolderRequest&) { return std::optional<QString>(folder); });
    const bool dated = window == QLatin1String("date");
    QTimer::singleShot(0, [window, dated] {
        if (CFyloraDlg* dialog = MainDialog()) {
            SetUpRules(dialog);
            if (dated)
                SetUpDateRules(dialog);
            Control<QAbstractButton>(dialog, "IDC_TARGET_BROWSE")->click();
            if (dated) {
                // As 編集 > 撮影日時順に並べ替え orders them, once the list is filled.
                QTimer::singleShot(1000, dialog, [dialog] {
                    dialog->findChild<QAction*>(QStringLiteral("ID_EDIT_SORT_BY_DATE"))->trigger();
                });
            }
            QTimer::singleShot(1500, dialog, [dialog, dated] {
                SelectShownRow(dialog, dated ? kShownDatedName : kShownName);
                // The dated names are long: their columns are widened, as a double
                // click on the header's divider does.
                if (dated)
                    Control<QTableView>(dialog, "IDC_FILE_LIST")->resizeColumnsToContents();
            });
            QTimer::singleShot(2500, dialog, [dialog, window] { OpenPictured(dialog, window); });
        }
    });
    return app.InitInstance();
}
