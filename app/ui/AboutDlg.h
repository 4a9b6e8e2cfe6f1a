#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class AboutDlg;
}

// The about box: the icon, the product name with its version and the rights notice.
// Its OK button is the default button, so Enter and Esc close it as in any dialog.
class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;

private:
    std::unique_ptr<Ui::AboutDlg> m_ui;
};
