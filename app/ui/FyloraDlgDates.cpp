#include "FyloraDlg.h"

// The dates taken of the listed files: read when a rule needs them, and the 編集
// menu's ordering of the rows by them.

#include "FixedText.h"
#include "TimerIds.h"
#include "ui_MainDlg.h"

#include <QMenu>

void CFyloraDlg::ReadDatesIfMissing(const CString& targetDir)
{
    m_session.ReadDatesIfMissing(targetDir);
}

void CFyloraDlg::AddDateOrderAction(QMenu* edit)
{
    QAction* sort = edit->addAction(QStringLiteral("撮影日時順に並べ替え(&D)"), this, &CFyloraDlg::OnSortByDate);
    sort->setObjectName(QStringLiteral("ID_EDIT_SORT_BY_DATE"));
}

void CFyloraDlg::OnSortByDate()
{
    if (m_fileList->rowCount() == 0)
        return;
    const CString targetDir = ReadSettings().targetDir;
    m_fileList->Reset([&] { m_session.SortByDate(targetDir); });
    m_rowsByDate = true;
    AddStatusLine(Cp932("ﾌｧｲﾙ名ﾘｽﾄを撮影日時順に並べ替えました。"));
    // The numbers follow the new order.
    m_timers.Restart(kTimerResultList);
}
