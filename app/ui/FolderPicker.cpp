#include "FolderPicker.h"

#include "FixedText.h"
#include "FolderPickerDialog.h"
#include "MessageBox.h"
#include "QtText.h"

#include "platform/filesystem.h"

#include <optional>
#include <string>

namespace {

FolderPickerHandler& handler()
{
    static FolderPickerHandler installed;
    return installed;
}

// initial when it names an existing folder; empty otherwise.
CString StartFolder(const CString& initial)
{
    if (initial.empty())
        return {};
    const auto status = platform::statPath(initial);
    return status && status->isDirectory ? initial : CString();
}

// The native path of the folder the user chooses in the picker's window; nothing for
// a cancel.
std::optional<std::string> AskUser(QWidget* owner, const QString& title, const CString& start)
{
    FolderPickerDialog dialog(owner, title, start);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const std::optional<CString> chosen = dialog.ChosenFolder();
    return chosen ? platform::nativePath(*chosen) : std::nullopt;
}

} // namespace

std::optional<CString> AcceptFolderPath(QWidget* owner, const std::string& nativePath)
{
    std::optional<CString> internal = platform::internalPath(nativePath);
    if (!internal) {
        // Said rather than passed over in silence: without it the choice looks as if
        // the picker had been cancelled.
        ShowMessage(owner,
                    FormatText(Cp932("選択されたﾌｫﾙﾀﾞのﾊﾟｽにはｼﾌﾄJISで表せない文字が含まれているため、"
                                     "このﾌｫﾙﾀﾞは使用できません。\n%s"),
                               qttext::toCp932Shown(QString::fromStdString(nativePath)).c_str()),
                    MessageButtons::Ok, MessageIcon::Warning);
    }
    return internal;
}

void SetFolderPickerHandler(FolderPickerHandler newHandler)
{
    handler() = std::move(newHandler);
}

int BrowseForFolder(QWidget* owner, const CString& initial, CString& result)
{
    const CString start = StartFolder(initial);
    const auto nativeStart = start.empty() ? std::nullopt : platform::nativePath(start);
    const FolderRequest request{QStringLiteral("ﾌｫﾙﾀﾞを選択して下さい"),
                                nativeStart ? QString::fromStdString(*nativeStart) : QString()};
    // Both ways meet at the chosen folder's native path, which must come back into
    // the system's text exactly.
    std::optional<std::string> chosen;
    if (handler()) {
        if (const std::optional<QString> answer = handler()(owner, request))
            chosen = answer->toStdString();
    } else {
        chosen = AskUser(owner, request.title, start);
    }
    if (!chosen)
        return kFolderCancelled;
    const std::optional<CString> internal = AcceptFolderPath(owner, *chosen);
    if (!internal)
        return kFolderCancelled;
    result = *internal;
    return kFolderChosen;
}
