/*
 * Fills the generated form of the about box and puts the application icon on its label.
 */
#include "AboutDlg.h"

#include "Fonts.h"
#include "ui_AboutDlg.h"

#include "res/Resources.h"

namespace {
constexpr int kIconSize = 32;
}

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::AboutDlg>())
{
    setFont(DialogFont());
    m_ui->setupUi(this);
    m_ui->iconLabel->setPixmap(res::appIcon().pixmap(kIconSize, kIconSize));
}

// Defined here, where ui_AboutDlg.h makes Ui::AboutDlg complete, as unique_ptr needs to delete it.
CAboutDlg::~CAboutDlg() = default;
