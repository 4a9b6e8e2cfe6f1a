// The program as scripts/screenshot.sh pictures it: the real start-up and main
// dialog, with a demo folder picked through the folder picker's seam (as a user would
// pick it) and a few rules switched on, so that the picture shows a filled list and
// both previews. It then opens the window to be pictured: the main window itself, as
// it opens or maximised, the element order editor or the folder picker, the last two
// as their buttons open them. The tool's own arguments are not handed to the program.
//   fylora_screenshot_demo <folder> [main|maximised|order|picker]

#include "FileListModel.h"
#include "FixedText.h"
#include "FolderPicker.h"
#include "FyloraApp.h"
#include "FyloraDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

#include <cstdio>

namespace {

// The row the previews show: a name with the specified delimiter string in it.
constexpr const char* kShownName = "清水寺_01.jpg";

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
    Control<QAbstractButton>(dialog, "IDC_TARGET_BROWSE")->click();
}

// Once the list is filled, the previews are moved to a row more telling than row 0.
void SelectShownRow(CFyloraDlg* dialog)
{
    auto* view = Control<QTableView>(dialog, "IDC_FILE_LIST");
    const auto* rows = static_cast<const FileListModel*>(view->model());
    const CString shown = Cp932(kShownName);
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
    QTimer::singleShot(0, [window] {
        if (CFyloraDlg* dialog = MainDialog()) {
            SetUpRules(dialog);
            QTimer::singleShot(1500, dialog, [dialog] { SelectShownRow(dialog); });
            QTimer::singleShot(2500, dialog, [dialog, window] { OpenPictured(dialog, window); });
        }
    });
    return app.InitInstance();
}
