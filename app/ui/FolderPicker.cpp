#include "FolderPicker.h"

#include "FixedText.h"
#include "MessageBox.h"
#include "QtText.h"

#include "platform/filesystem.h"

#include <QFileDialog>

namespace {

FolderPickerHandler& handler()
{
    static FolderPickerHandler installed;
    return installed;
}

// The native form of initial when it names an existing folder; empty otherwise.
QString StartFolder(const CString& initial)
{
    if (initial.empty())
        return {};
    const auto status = platform::statPath(initial);
    if (!status || !status->isDirectory)
        return {};
    const auto native = platform::nativePath(initial);
    return native ? QString::fromStdString(*native) : QString();
}

std::optional<QString> AskUser(QWidget* owner, const FolderRequest& request)
{
    const QString chosen = QFileDialog::getExistingDirectory(owner, request.title, request.startFolder);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

} // namespace

void SetFolderPickerHandler(FolderPickerHandler newHandler)
{
    handler() = std::move(newHandler);
}

int BrowseForFolder(QWidget* owner, const CString& initial, CString& result)
{
    const FolderRequest request{QStringLiteral("ﾌｫﾙﾀﾞを選択して下さい"), StartFolder(initial)};
    const std::optional<QString> chosen = handler() ? handler()(owner, request) : AskUser(owner, request);
    if (!chosen)
        return kFolderCancelled;
    const auto internal = platform::internalPath(chosen->toStdString());
    if (!internal) {
        // Said rather than passed over in silence: without it the choice looks as if
        // the picker had been cancelled.
        ShowMessage(owner,
                    FormatText(Cp932("選択されたﾌｫﾙﾀﾞのﾊﾟｽにはｼﾌﾄJISで表せない文字が含まれているため、"
                                     "このﾌｫﾙﾀﾞは使用できません。\n%s"),
                               qttext::toCp932Shown(*chosen).c_str()),
                    MessageButtons::Ok, MessageIcon::Warning);
        return kFolderCancelled;
    }
    result = *internal;
    return kFolderChosen;
}
