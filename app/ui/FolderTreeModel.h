#pragma once

// The folders of the whole file system as a tree, read through the file-system edge
// one folder at a time as the view opens it. A folder whose name is still raw
// Shift-JIS on disk is listed like any other, under its CP932 text, and marked.

#include "platform/types.h"

#include <QAbstractItemModel>

#include <memory>
#include <vector>

class FolderTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    // The tree's one top-level folder is top (CP932): the root of the file system for
    // the picker, which can reach every folder from there.
    explicit FolderTreeModel(const CString& top = "/", QObject* parent = nullptr);
    ~FolderTreeModel() override;

    // The folder at path (CP932, "/"-separated; "\" is taken as "/" too), or the
    // deepest folder of it that the tree holds; the folders on the way are read.
    QModelIndex IndexOf(const CString& path);

    // The CP932 path of a folder of the tree.
    CString PathAt(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct Node;

    Node* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOfNode(const Node* node) const;

    std::unique_ptr<Node> m_root;
};
