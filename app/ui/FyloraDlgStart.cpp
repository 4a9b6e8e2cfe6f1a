// The ways a folder reaches the dialog from outside it: the command line and a drop
// from a file manager. Both end where the folder picker ends, with its checks.

#include "FyloraDlg.h"

#include "FixedText.h"
#include "FolderPicker.h"
#include "MessageBox.h"
#include "QtText.h"
#include "TimerIds.h"
#include "ui_MainDlg.h"

#include "platform/cp932.h"
#include "platform/filesystem.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <filesystem>

namespace {

// How a row names its file: "\" and the path below the target folder, every "/" of
// the native relative path written as "\".
CString ListedFileKey(CString relative)
{
    for (std::size_t slash = cp932::find(relative, '/'); slash != cp932::npos;
         slash = cp932::find(relative, '/', slash + 1))
        relative[slash] = '\\';
    return '\\' + relative;
}

// The native path of the one folder that a drag carries, or nothing when it carries
// anything else (several entries, a file, a text).
std::optional<std::string> DraggedFolder(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().front().isLocalFile())
        return std::nullopt;
    const QByteArray encoded = data->urls().front().toEncoded();
    std::string path = NativePathOfArgument(std::string_view(encoded.constData(), std::size_t(encoded.size())));
    std::error_code ignored;
    if (!std::filesystem::is_directory(path, ignored))
        return std::nullopt;
    return path;
}

} // namespace

void CFyloraDlg::OpenStartTarget(const StartTarget& target)
{
    if (!target.refused.empty()) {
        CString paths;
        for (const std::string& argument : target.refused)
            paths += '\n' + qttext::toCp932Shown(QString::fromStdString(argument));
        ShowMessage(this,
                    FormatText(Cp932("次のﾊﾟｽはﾌｫﾙﾀﾞでもﾌｧｲﾙでもないため開けません。%s"), paths.c_str()),
                    MessageButtons::Ok, MessageIcon::Warning);
    }
    if (target.folder.empty())
        return;
    const std::optional<CString> folder = AcceptFolderPath(this, target.folder);
    if (!folder)
        return;
    UseFolder(m_ui->IDC_TARGET_DIR, *folder, kTimerNewList);
    if (target.files.empty())
        return;
    // A file whose name the system's text cannot hold is not listed by the walk
    // either; the refill counts it among the names left out.
    m_onlyFiles.emplace();
    for (const std::string& file : target.files) {
        if (std::optional<CString> internal = platform::internalPath(file))
            m_onlyFiles->insert(ListedFileKey(std::move(*internal)));
    }
}

bool CFyloraDlg::TakeFolderDrop(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    if (!watched->isWidgetType() || (watched != this && !isAncestorOf(static_cast<QWidget*>(watched))))
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    // Anything else goes on to the control under the cursor, so that a text still
    // drops into an edit box.
    const std::optional<std::string> folder = DraggedFolder(drop->mimeData());
    if (!folder)
        return false;
    drop->acceptProposedAction();
    if (type != QEvent::Drop)
        return true;
    if (const std::optional<CString> internal = AcceptFolderPath(this, *folder))
        UseFolder(m_ui->IDC_TARGET_DIR, *internal, kTimerNewList);
    return true;
}
