#include "FyloraDlg.h"

// The dates taken of the listed files: read when a rule needs them, and the 編集
// menu's ordering of the rows by them.

#include "FixedText.h"
#include "TimerIds.h"
#include "ui_MainDlg.h"

#include "engine/PhotoDates.h"

#include <QMenu>

void CFyloraDlg::ReadDatesIfMissing(const CString& targetDir)
{
    // Read with the fallback always: whether a file's time may stand in is the
    // rules' decision, so switching it needs no second read.
    if (!m_fileList->HasDates())
        m_fileList->SetDates(ReadPhotoDates(targetDir, m_fileList->Rows(), true));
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
    ReadDatesIfMissing(ReadSettings().targetDir);
    std::vector<platform::PhotoDate> dates(m_fileList->rowCount());
    for (int row = 0; row < m_fileList->rowCount(); ++row)
        dates[std::size_t(row)] = m_fileList->Date(row);
    const std::vector<std::size_t> order = DateOrder(dates);
    std::vector<FileListModel::Row> rows = m_fileList->TakeRows();
    std::vector<FileListModel::Row> sorted;
    std::vector<platform::PhotoDate> sortedDates;
    sorted.reserve(order.size());
    sortedDates.reserve(order.size());
    for (const std::size_t from : order) {
        sorted.push_back(std::move(rows[from]));
        sortedDates.push_back(dates[from]);
    }
    m_fileList->SetRows(std::move(sorted));
    m_fileList->SetDates(std::move(sortedDates));
    m_rowsByDate = true;
    AddStatusLine(Cp932("ﾌｧｲﾙ名ﾘｽﾄを撮影日時順に並べ替えました。"));
    // The numbers follow the new order.
    m_timers.Restart(kTimerResultList);
}
