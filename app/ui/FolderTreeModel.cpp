/*
 * Keeps a lazily filled tree of folder nodes and presents it to Qt's item views. An unseen root
 * node stands for the invalid index and holds the one top folder. Model indexes carry a pointer to
 * their node, so lookups by index, by parent and by path all meet in the same nodes. Children are
 * listed from disk the first time a folder is fetched, by the view or by a path lookup, and then
 * kept for the model's life.
 */
#include "FolderTreeModel.h"

#include "QtText.h"
#include "RawNameMarks.h"

#include "platform/cp932.h"
#include "platform/filesystem.h"

#include <QApplication>
#include <QStyle>

#include <algorithm>

// Each node is owned by its parent's vector through a unique_ptr, so its address stays valid while
// the vector grows; the pointers in model indexes depend on that.
struct FolderTreeModel::Node {
    CString name;
    CString path;
    bool raw = false;
    Node* parent = nullptr;
    int row = 0;
    bool read = false;
    std::vector<std::unique_ptr<Node>> children;

    void Add(CString childName, bool childRaw)
    {
        auto child = std::make_unique<Node>();
        // An empty path marks the unseen root, whose child keeps its name as its path. Below "/"
        // the child "usr" becomes "/usr", and below "/usr" the child "lib" becomes "/usr/lib".
        child->path = path.empty() ? childName : path == "/" ? "/" + childName : path + "/" + childName;
        // Moved only after the path has been composed from it.
        child->name = std::move(childName);
        child->raw = childRaw;
        child->parent = this;
        child->row = int(children.size());
        children.push_back(std::move(child));
    }
};

FolderTreeModel::FolderTreeModel(const CString& top, QObject* parent)
    : QAbstractItemModel(parent)
    , m_root(std::make_unique<Node>())
{
    // Marked as read so that its empty path is never listed.
    m_root->read = true;
    m_root->Add(top, platform::formToRepair(top) == platform::NameForm::Raw);
}

FolderTreeModel::~FolderTreeModel() = default;

FolderTreeModel::Node* FolderTreeModel::NodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root.get();
}

QModelIndex FolderTreeModel::IndexOfNode(const Node* node) const
{
    return node == m_root.get() ? QModelIndex() : createIndex(node->row, 0, const_cast<Node*>(node));
}

QModelIndex FolderTreeModel::IndexOf(const CString& path)
{
    Node* node = m_root->children.front().get();
    // The prefix must end at a separator: with the top "/data", "/data/x" is below it and
    // "/database" is not.
    const bool below = path.starts_with(node->path)
                    && (node->path == "/" || path.size() == node->path.size() || path[node->path.size()] == '/'
                        || path[node->path.size()] == '\\');
    if (!below)
        return {};
    // From the top "/", "/home//ann" yields "home", an empty component that is skipped, and "ann".
    for (std::size_t begin = node->path.size(); begin < path.size();) {
        // In CP932 the value of "\" can also be a trail byte, so a plain byte search could cut a
        // character in two.
        std::size_t end = cp932::findAnyOf(path, "/\\", begin);
        if (end == cp932::npos)
            end = path.size();
        const CString component = path.substr(begin, end - begin);
        begin = end + 1;
        if (component.empty() || component == ".")
            continue;
        const QModelIndex at = IndexOfNode(node);
        if (canFetchMore(at))
            fetchMore(at);
        const auto next = std::find_if(node->children.begin(), node->children.end(),
                                       [&](const auto& child) { return child->name == component; });
        // The walk ends at the deepest folder found. Hidden folders and ".." have no node, so it
        // stops in front of them as well.
        if (next == node->children.end())
            break;
        node = next->get();
    }
    return IndexOfNode(node);
}

CString FolderTreeModel::PathAt(const QModelIndex& index) const
{
    // An invalid index gives the unseen root's empty path.
    return NodeOf(index)->path;
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* node = NodeOf(parent);
    if (column != 0 || row < 0 || row >= int(node->children.size()))
        return {};
    return createIndex(row, 0, node->children[std::size_t(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    return IndexOfNode(NodeOf(child)->parent);
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const
{
    return parent.column() > 0 ? 0 : int(NodeOf(parent)->children.size());
}

int FolderTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Node* node = NodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
        return qttext::toQString(node->name);
    case Qt::DecorationRole:
        return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    case Qt::ForegroundRole:
        return node->raw ? QVariant(RawNameColour()) : QVariant();
    case Qt::ToolTipRole:
        return node->raw ? QVariant(QStringLiteral("このﾌｫﾙﾀﾞ名はShift-JISのままです。")) : QVariant();
    default:
        return {};
    }
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const
{
    // A folder not read yet may hold folders; reading it tells.
    const Node* node = NodeOf(parent);
    return !node->read || !node->children.empty();
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const
{
    return !NodeOf(parent)->read;
}

void FolderTreeModel::fetchMore(const QModelIndex& parent)
{
    Node* node = NodeOf(parent);
    if (node->read)
        return;
    // Set before listing, so a failed read is not repeated and the view already finds no children
    // when the layout signals arrive.
    node->read = true;
    std::vector<platform::DirEntry> entries;
    // A folder that cannot be read shows as one without folders.
    platform::listDirectory(node->path, entries);
    std::vector<const platform::DirEntry*> folders;
    for (const platform::DirEntry& entry : entries) {
        // Hidden folders are left out, as the desktop's own pickers do.
        if (entry.isDirectory && !entry.name.starts_with('.'))
            folders.push_back(&entry);
    }
    if (folders.empty()) {
        // The view drops the expander that promised folders when it lays the tree
        // out again.
        emit layoutAboutToBeChanged();
        emit layoutChanged();
        return;
    }
    // Qt takes an inclusive range, so three folders are rows 0 to 2; the empty case has returned
    // above.
    beginInsertRows(parent, 0, int(folders.size()) - 1);
    for (const platform::DirEntry* folder : folders)
        node->Add(folder->name, folder->form == platform::NameForm::Raw);
    endInsertRows();
}
