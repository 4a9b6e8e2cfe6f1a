/*
 * Lists the kept conversion passes in a read-only, single-selection table and lets the user take
 * one back. Fill reads the passes from the journal folder into m_passes and rebuilds the model
 * from them in the same order, so table row n stands for m_passes[n]. The button's handler and
 * EnableTakeBack both index by that match, which sorting the view would break. After the callback
 * has run, the table is filled again, so what it shows comes from the folder.
 */
#include "HistoryDlg.h"

#include "QtText.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

CHistoryDlg::CHistoryDlg(std::string journalFolder, std::function<void(const std::string& journal)> takeBack,
                         QWidget* parent)
    : QDialog(parent)
    , m_folder(std::move(journalFolder))
    , m_takeBack(std::move(takeBack))
    , m_model(new QStandardItemModel(0, 4, this))
    , m_list(new QTableView(this))
{
    setObjectName(QStringLiteral("IDD_HISTORY"));
    setWindowTitle(QStringLiteral("変換の履歴"));
    m_model->setHorizontalHeaderLabels(
        {QStringLiteral("日時"), QStringLiteral("対象ﾌｫﾙﾀﾞ"), QStringLiteral("ﾌｧｲﾙ数"), QStringLiteral("元に戻した")});
    m_list->setObjectName(QStringLiteral("IDC_HISTORY_LIST"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QDialogButtonBox(this);
    m_takeBackButton = buttons->addButton(QStringLiteral("この変換を元に戻す(&U)"), QDialogButtonBox::ActionRole);
    m_takeBackButton->setObjectName(QStringLiteral("IDC_HISTORY_UNDO"));
    QPushButton* close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("IDCANCEL"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_takeBackButton, &QPushButton::clicked, this, [this] {
        const QModelIndexList rows = m_list->selectionModel()->selectedRows();
        if (rows.isEmpty())
            return;
        // The callback gets a reference into m_passes, so the list may be replaced only after it
        // has returned.
        m_takeBack(m_passes[rows.front().row()].journal);
        Fill();
    });
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CHistoryDlg::EnableTakeBack);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(640, 360);
    Fill();
}

void CHistoryDlg::Fill()
{
    m_passes = PassHistory(m_folder);
    // Removing the rows keeps the column headers, which clear() would drop as well.
    m_model->removeRows(0, m_model->rowCount());
    for (const PassSummary& pass : m_passes) {
        QList<QStandardItem*> row{
            new QStandardItem(QDateTime::fromSecsSinceEpoch(pass.time).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))),
            new QStandardItem(qttext::toQString(pass.targetDir)),
            new QStandardItem(QString::number(pass.files)),
            new QStandardItem(pass.takenBack ? QStringLiteral("済") : QString())};
        row[2]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model->appendRow(row);
    }
    m_list->resizeColumnsToContents();
    // Nothing is selected in the fresh rows, so this switches the button off, also on the first
    // call, before any selection signal has come.
    EnableTakeBack();
}

void CHistoryDlg::EnableTakeBack()
{
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    // The empty test has to come first, since front() needs a row.
    m_takeBackButton->setEnabled(!rows.isEmpty() && !m_passes[rows.front().row()].takenBack);
}
