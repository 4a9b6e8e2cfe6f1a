// What the dialog keeps between runs: its size and place, and the folders used last,
// offered again in the context menu of each folder box.

#include "FyloraDlg.h"

#include "QtText.h"
#include "TimerIds.h"
#include "ui_MainDlg.h"

#include "platform/filesystem.h"

#include <QMenu>

namespace {

bool IsFolder(const CString& path)
{
    const std::optional<platform::FileStatus> status = platform::statPath(path);
    return status && status->isDirectory;
}

} // namespace

void CFyloraDlg::RestoreRemembered()
{
    m_remembered = RememberedState::Load();
    // The toolkit reads a geometry cut short as zeros and applies them; one of
    // another length than it writes itself is damaged, and leaves the size the layout
    // asked for.
    if (m_remembered.geometry.size() == saveGeometry().size())
        restoreGeometry(m_remembered.geometry);
    for (auto [edit, timerId] : {std::pair{m_ui->IDC_TARGET_DIR, kTimerNewList}, std::pair{m_ui->IDC_OUT_DIR, kTimerResultList}}) {
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(edit, &QWidget::customContextMenuRequested, this,
                [this, edit, timerId](const QPoint& at) { ShowFolderMenu(edit, timerId, at); });
    }
}

void CFyloraDlg::ShowFolderMenu(QLineEdit* edit, int timerId, const QPoint& at)
{
    QMenu* menu = edit->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const CStringArray& recent =
        edit == m_ui->IDC_TARGET_DIR ? m_remembered.recentTargets : m_remembered.recentOutputs;
    if (!recent.empty())
        menu->addSeparator();
    for (const CString& folder : recent) {
        QAction* action = menu->addAction(qttext::toQString(folder));
        // A folder removed or renamed since is shown, but cannot be chosen.
        action->setEnabled(IsFolder(folder));
        connect(action, &QAction::triggered, this, [this, edit, timerId, folder] { UseFolder(edit, folder, timerId); });
    }
    menu->popup(edit->mapToGlobal(at));
}

void CFyloraDlg::done(int result)
{
    m_remembered.geometry = saveGeometry();
    m_remembered.Save();
    QDialog::done(result);
}
