// 編集 > 変換の履歴: the window of the kept passes, from which an older pass is taken
// back through the same undo as 元に戻す.

#include "FyloraDlg.h"
#include "FixedText.h"
#include "HistoryDlg.h"
#include "QtText.h"


#include "ui_MainDlg.h"

#include <QAction>
#include <QMenu>

void CFyloraDlg::AddHistoryAction(QMenu* edit)
{
    QAction* history = edit->addAction(QStringLiteral("変換の履歴(&H)..."), this, &CFyloraDlg::OnHistory);
    history->setObjectName(QStringLiteral("ID_EDIT_HISTORY"));
}

void CFyloraDlg::OnHistory()
{
    CHistoryDlg history(m_session.JournalDir(), [this](const std::string& journal) { TakeBackFromHistory(journal); },
                        this);
    history.exec();
}

void CFyloraDlg::TakeBackFromHistory(const std::string& journal)
{
    // A later pass gave these files other names; taking them back is that pass's undo.
    const bool taken = m_session.TakeUpPass(journal, [this](const CString& path) {
        AddStatusLine(FormatText(Cp932("後の変換で名前が変わったﾌｧｲﾙなので、元に戻しませんでした。 (%s)"), path.c_str()));
    });
    if (!taken)
        return;
    // The chosen pass goes back through 元に戻す's own run, then 元に戻す is again the
    // last pass's, while its folder is the one chosen.
    OnUndo();
    m_session.ReturnToLastPass(qttext::toCp932(m_ui->IDC_TARGET_DIR->text()));
    EnableUndo();
}
