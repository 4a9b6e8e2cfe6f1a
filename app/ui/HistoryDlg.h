#pragma once

#include "engine/PassHistory.h"

#include <QDialog>

#include <functional>
#include <string>

class QPushButton;
class QStandardItemModel;
class QTableView;

// 変換の履歴: the kept passes, newest first, with their date, target folder, number
// of files and whether they were taken back. Its button hands the chosen pass's
// journal to takeBack and lists the passes again.
class CHistoryDlg : public QDialog {
    Q_OBJECT

public:
    CHistoryDlg(std::string journalFolder, std::function<void(const std::string& journal)> takeBack,
                QWidget* parent = nullptr);

private:
    void Fill();
    void EnableTakeBack();

    std::string m_folder;
    std::function<void(const std::string&)> m_takeBack;
    std::vector<PassSummary> m_passes;
    QStandardItemModel* m_model = nullptr;
    QTableView* m_list = nullptr;
    QPushButton* m_takeBackButton = nullptr;
};
