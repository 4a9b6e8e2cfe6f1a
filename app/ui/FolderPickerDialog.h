#pragma once

// The folder picker's window: the folders of the whole file system as a tree, opened
// at the folder the picker starts at, with the chosen folder's path below it. Folders
// whose names are still raw Shift-JIS on disk are listed and can be chosen.

#include "platform/types.h"

#include <QDialog>

#include <optional>

class FolderTreeModel;
class QLineEdit;
class QPushButton;
class QTreeView;

class FolderPickerDialog : public QDialog {
    Q_OBJECT

public:
    // Opens on startFolder (CP932) when the tree holds it, else on as much of its
    // path as it holds; an empty startFolder opens on the home folder.
    FolderPickerDialog(QWidget* owner, const QString& title, const CString& startFolder);

    // The selected folder's CP932 path; nothing while none is selected.
    std::optional<CString> ChosenFolder() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnCurrentChanged();

    FolderTreeModel* m_folders;
    QTreeView* m_tree;
    QLineEdit* m_path;
    QPushButton* m_ok;
};
