#include "FolderPickerDialog.h"

#include "Fonts.h"
#include "FolderTreeModel.h"
#include "QtText.h"

#include "platform/filesystem.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

constexpr QSize kOpeningSize(420, 480);
// What a window manager's title bar and border take of the screen, at most.
constexpr int kFrameAllowance = 48;

// A folder's CP932 path from the root; the root when the system's text cannot hold
// it.
CString FromRoot(const QString& nativeFolder)
{
    return platform::internalPath(nativeFolder.toStdString()).value_or("/");
}

// Where the tree opens: the start folder, taken from the current folder when it is
// relative (as an output folder may be), or the home folder.
CString OpeningFolder(const CString& startFolder)
{
    if (startFolder.empty())
        return FromRoot(QDir::homePath());
    if (startFolder.starts_with('/'))
        return startFolder;
    return FromRoot(QDir::currentPath()) + "/" + startFolder;
}

} // namespace

FolderPickerDialog::FolderPickerDialog(QWidget* owner, const QString& title, const CString& startFolder)
    : QDialog(owner)
    , m_folders(new FolderTreeModel("/", this))
    , m_tree(new QTreeView(this))
    , m_path(new QLineEdit(this))
{
    setFont(DialogFont());
    setWindowTitle(title);
    m_tree->setObjectName(QStringLiteral("folderTree"));
    m_tree->setModel(m_folders);
    m_tree->setHeaderHidden(true);
    // A deep or long name widens the column, and the tree scrolls sideways to it.
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tree->header()->setStretchLastSection(false);
    m_path->setObjectName(QStringLiteral("folderPath"));
    m_path->setReadOnly(true);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_path);
    layout->addWidget(buttons);
    // Within the screen, so the buttons stay in reach at a large scale; the window
    // manager's frame takes some room too.
    const QScreen* shown = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const QSize room = shown ? shown->availableGeometry().size() - QSize(kFrameAllowance, kFrameAllowance)
                             : kOpeningSize;
    resize(kOpeningSize.boundedTo(room));

    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FolderPickerDialog::OnCurrentChanged);
    const QModelIndex start = m_folders->IndexOf(OpeningFolder(startFolder));
    // The start folder is shown open, its own folders below it.
    for (QModelIndex open = start; open.isValid(); open = open.parent())
        m_tree->expand(open);
    m_tree->setCurrentIndex(start);
    m_tree->setFocus();
    OnCurrentChanged();
}

std::optional<CString> FolderPickerDialog::ChosenFolder() const
{
    const QModelIndex current = m_tree->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return m_folders->PathAt(current);
}

void FolderPickerDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the shown window has the height that centres the start folder in the tree.
    m_tree->scrollTo(m_tree->currentIndex(), QAbstractItemView::PositionAtCenter);
}

void FolderPickerDialog::OnCurrentChanged()
{
    const std::optional<CString> chosen = ChosenFolder();
    m_path->setText(chosen ? qttext::toQString(*chosen) : QString());
    m_ok->setEnabled(chosen.has_value());
}
