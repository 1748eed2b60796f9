/*
 * Presents the workspace's flat lists of folders, notes, canvases and PDFs as one tree, and
 * handles drag and drop on it. A new state enters through show, which rebuilds the nodes inside a
 * model reset. Nodes lie in one vector and refer to each other by position; a model index carries
 * that position plus one, so zero can mean no node. A drag leaves as a small JSON record, is read
 * back and checked against the tree, and ends in a signal: the drop code moves no node itself, so
 * the tree follows when a later state is shown.
 */
#include "features/notes/views/note_tree_model.h"

#include <QJsonDocument>
#include <QMimeData>
#include <QSet>

#include <utility>

namespace hl {

namespace {

// A missing, null or non-string value counts as no folder, which puts the row at the root.
std::optional<QString> treeRowFolderOf(const QJsonObject &row)
{
    const QJsonValue folder = row.value(QStringLiteral("folder_id"));
    return folder.isString() ? std::optional<QString>(folder.toString()) : std::nullopt;
}

// These names go into the drag record and are compared when it is read back. Both directions use
// this function, so they cannot drift apart.
const char *treeKindName(TreeItemKind kind)
{
    switch (kind) {
    case TreeItemKind::folder:
        return "folder";
    case TreeItemKind::note:
        return "note";
    case TreeItemKind::canvas:
        return "canvas";
    case TreeItemKind::pdf:
        return "pdf";
    }
    return "note";
}

// Everything that sits in one folder (or at the root, under the empty key), in list order.
struct TreeFolderContents
{
    // The numbers are positions in the model's lists, not node positions.
    QList<int> folders;
    QList<int> notes;
    QList<int> canvases;
    QList<int> pdfs;
};

} // namespace

const QString NoteTreeModel::mimeType = QStringLiteral("application/x-hearthloom-tree-item");
const QString NoteTreeModel::emptyFolderText = QStringLiteral("폴더가 비어 있습니다");
// Compared as is with the stored status, here for the tooltip and in the delegate for the red
// colour.
const QString NoteTreeModel::failedPdfStatus = QStringLiteral("error");
const QString NoteTreeModel::failedPdfText = QStringLiteral("PDF 처리 중 오류가 발생했습니다");

NoteTreeModel::NoteTreeModel(QObject *parent) : QAbstractItemModel(parent)
{
}

// Compares list storage, not contents: an equal list held in a buffer of its own counts as
// changed. The selection is stored in either case. False means no signal was sent, so a new
// selection becomes visible only when the view repaints; true means a reset, after which indexes
// and expansion from before no longer hold.
bool NoteTreeModel::show(const NoteWorkspaceState &state)
{
    const bool listsChanged = !m_folders.isSharedWith(state.folders) || !m_notes.isSharedWith(state.notes) ||
                              !m_canvases.isSharedWith(state.canvases) || !m_pdfs.isSharedWith(state.pdfDocuments);
    m_selectedCanvasIndex = state.selectedCanvasIndex;
    m_selectedPdfId = state.selectedPdfId;
    if (!listsChanged)
        return false;
    beginResetModel();
    rebuild(state);
    endResetModel();
    return true;
}

// Appends a node and links it under its parent, where -1 stands for the root. Returns a position
// rather than a pointer, since growth of the vector would leave pointers dangling.
int NoteTreeModel::addNode(Node node, int parent)
{
    std::vector<int> &siblings = parent < 0 ? m_rootRows : m_nodes[size_t(parent)].children;
    node.parent = parent;
    // Read before the node joins its siblings, so it is the node's own row: with two siblings
    // present it becomes 2.
    node.row = int(siblings.size());
    const int id = int(m_nodes.size());
    m_nodes.push_back(std::move(node));
    // `siblings` may have moved with the push when it lives in m_nodes: look it up again.
    (parent < 0 ? m_rootRows : m_nodes[size_t(parent)].children).push_back(id);
    return id;
}

void NoteTreeModel::rebuild(const NoteWorkspaceState &state)
{
    m_folders = state.folders;
    m_notes = state.notes;
    m_canvases = state.canvases;
    m_pdfs = state.pdfDocuments;
    m_nodes.clear();
    m_rootRows.clear();
    m_folderNodes.clear();
    // Folders count twice because an empty one also gets a placeholder row: 3 folders and 2 notes
    // need at most 8 nodes.
    m_nodes.reserve(size_t(m_folders.size() * 2 + m_notes.size() + m_canvases.size() + m_pdfs.size()));

    QSet<QString> knownFolders;
    for (const FolderModel &folder : std::as_const(m_folders))
        if (folder.id)
            knownFolders.insert(*folder.id);
    // Rows whose folder is not in the list show at the root rather than nowhere.
    const auto key = [&](const std::optional<QString> &folder) {
        return folder && knownFolders.contains(*folder) ? *folder : QString();
    };
    // Grouping by folder first lets the tree be filled without searching the lists again for each
    // folder. Folders without an id are left out, as nothing could refer to them.
    QHash<QString, TreeFolderContents> contents;
    for (int i = 0; i < m_folders.size(); ++i)
        if (m_folders[i].id)
            contents[key(m_folders[i].parentId)].folders.append(i);
    for (int i = 0; i < m_notes.size(); ++i)
        contents[key(m_notes[i].folderId)].notes.append(i);
    for (int i = 0; i < m_canvases.size(); ++i)
        contents[key(m_canvases[i].folderId)].canvases.append(i);
    for (int i = 0; i < m_pdfs.size(); ++i)
        contents[key(treeRowFolderOf(m_pdfs[i]))].pdfs.append(i);

    // An id is placed once, so a repeated folder row neither shows twice nor makes the recursion
    // run on.
    QSet<QString> placed;
    // Adds the contents of one folder in display order: folders, notes, canvases, PDFs. A folder's
    // subtree is finished before its next sibling is added.
    std::function<void(const QString &, int)> fill = [&](const QString &folderKey, int parent) {
        const TreeFolderContents here = contents.value(folderKey);
        for (int i : here.folders) {
            const FolderModel &folder = m_folders[i];
            if (placed.contains(*folder.id))
                continue; // a cycle in stored rows
            placed.insert(*folder.id);
            const int node = addNode(Node{.kind = RowKind::folder,
                                          .id = *folder.id,
                                          .text = folder.folderName,
                                          .listIndex = i,
                                          .folderId = folder.parentId},
                                     parent);
            m_folderNodes.insert(*folder.id, node);
            fill(*folder.id, node);
            // Tested after the recursion, when the children are known. The placeholder carries the
            // folder's id as its folderId, so a drop on it lands in that folder.
            if (m_nodes[size_t(node)].children.empty())
                addNode(Node{.kind = RowKind::empty, .text = emptyFolderText, .folderId = folder.id}, node);
        }
        for (int i : here.notes)
            addNode(Node{.kind = RowKind::note,
                         .id = m_notes[i].id.value_or(QString()),
                         .text = m_notes[i].title,
                         .listIndex = i,
                         .folderId = m_notes[i].folderId},
                    parent);
        for (int i : here.canvases)
            addNode(Node{.kind = RowKind::canvas,
                         .id = m_canvases[i].id.value_or(QString()),
                         .text = m_canvases[i].title,
                         .listIndex = i,
                         .folderId = m_canvases[i].folderId},
                    parent);
        for (int i : here.pdfs) {
            const QJsonObject &row = m_pdfs[i];
            const QString name = row.value(QStringLiteral("file_name")).toString();
            const QString status = row.value(QStringLiteral("status")).toString();
            addNode(Node{.kind = RowKind::pdf,
                         .id = row.value(QStringLiteral("id")).toString(),
                         .text = name.isEmpty() ? QStringLiteral("Unknown PDF") : name,
                         .listIndex = i,
                         .folderId = treeRowFolderOf(row),
                         .status = status.isEmpty() ? QStringLiteral("unknown") : status},
                    parent);
        }
    };
    fill(QString(), -1);
}

// Turns an index back into its node. Null for the invalid root index and for a position beyond the
// current nodes; callers must handle it.
const NoteTreeModel::Node *NoteTreeModel::nodeOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() == 0 || index.internalId() > m_nodes.size())
        return nullptr;
    return &m_nodes[size_t(index.internalId() - 1)];
}

const std::vector<int> &NoteTreeModel::childrenOf(int node) const
{
    return node < 0 ? m_rootRows : m_nodes[size_t(node)].children;
}

// Gives an invalid index for a folder that is not in the tree. Look it up anew after a reset,
// since node positions are assigned again.
QModelIndex NoteTreeModel::folderIndex(const QString &folderId) const
{
    const int node = m_folderNodes.value(folderId, -1);
    if (node < 0)
        return {};
    return createIndex(m_nodes[size_t(node)].row, 0, quintptr(node + 1));
}

// An index without a node also reports empty, so this result alone does not prove that a
// placeholder row is there.
NoteTreeModel::RowKind NoteTreeModel::kindOf(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    return node ? node->kind : RowKind::empty;
}

// A folder row names itself and other rows name the folder they sit in; none means the root. A row
// shown at the root because its folder is unknown also gives none, although its node still holds
// the stored folder id.
std::optional<QString> NoteTreeModel::dropFolderAt(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    if (!node)
        return std::nullopt;
    if (node->kind == RowKind::folder)
        return node->id;
    return node->folderId && m_folderNodes.contains(*node->folderId) ? node->folderId : std::nullopt;
}

QModelIndex NoteTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const Node *parentNode = nodeOf(parent);
    const int parentId = parentNode ? int(parent.internalId() - 1) : -1;
    // A valid parent that has no node must not fall through to the root's rows.
    if (parent.isValid() && !parentNode)
        return {};
    const std::vector<int> &children = childrenOf(parentId);
    if (size_t(row) >= children.size())
        return {};
    // Plus one keeps zero free: node 0 travels as 1, and nodeOf subtracts it again.
    return createIndex(row, 0, quintptr(children[size_t(row)] + 1));
}

// The index must carry the parent's row among its own siblings, not the child's row, or it would
// not equal the one that index() creates.
QModelIndex NoteTreeModel::parent(const QModelIndex &child) const
{
    const Node *node = nodeOf(child);
    if (!node || node->parent < 0)
        return {};
    return createIndex(m_nodes[size_t(node->parent)].row, 0, quintptr(node->parent + 1));
}

// A folder without contents still reports one row, its placeholder.
int NoteTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_rootRows.size());
    const Node *node = nodeOf(parent);
    return node ? int(node->children.size()) : 0;
}

int NoteTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant NoteTreeModel::data(const QModelIndex &index, int role) const
{
    const Node *node = nodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return node->text;
    case Qt::ToolTipRole:
        if (node->kind == RowKind::pdf && node->status == failedPdfStatus)
            return QString(node->text + u'\n' + failedPdfText);
        return node->text;
    case KindRole:
        return int(node->kind);
    case IdRole:
        return node->id;
    case ListIndexRole:
        return node->listIndex;
    // A canvas is matched by its position in the list, a PDF by its id. Other kinds are never
    // marked.
    case SelectedRole:
        return (node->kind == RowKind::canvas && node->listIndex == m_selectedCanvasIndex) ||
               (node->kind == RowKind::pdf && m_selectedPdfId == node->id);
    case StatusRole:
        return node->status;
    default:
        return {};
    }
}

Qt::ItemFlags NoteTreeModel::flags(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    // The area outside the rows must accept drops, as that is how an item reaches the root.
    if (!node)
        return Qt::ItemIsDropEnabled;
    if (node->kind == RowKind::empty)
        return Qt::ItemIsEnabled | Qt::ItemIsDropEnabled | Qt::ItemNeverHasChildren;
    // Selectable only so that the view starts a drag from a pressed row (it drags the selection); the
    // delegate draws the open item, never the view's selection.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    // Folders lack this flag because even an empty one has its placeholder child.
    if (node->kind != RowKind::folder)
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}

QStringList NoteTreeModel::mimeTypes() const
{
    return {mimeType};
}

// Describes the first index alone. A note n1 at list position 3 in folder f1 becomes type note, id
// n1, index 3 and folderId f1. Null, for no index or a placeholder, means there is nothing to
// drag.
QMimeData *NoteTreeModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    const Node *node = nodeOf(indexes.first());
    if (!node || node->kind == RowKind::empty)
        return nullptr;
    const TreeItemKind kind = node->kind == RowKind::folder   ? TreeItemKind::folder
                              : node->kind == RowKind::note   ? TreeItemKind::note
                              : node->kind == RowKind::canvas ? TreeItemKind::canvas
                                                              : TreeItemKind::pdf;
    QJsonObject record{{QStringLiteral("type"), QString::fromLatin1(treeKindName(kind))},
                       {QStringLiteral("id"), node->id}};
    // A PDF is identified by its id alone, so dragOf reports index -1 for it.
    if (kind != TreeItemKind::pdf)
        record.insert(QStringLiteral("index"), node->listIndex);
    if (kind != TreeItemKind::folder && node->folderId)
        record.insert(QStringLiteral("folderId"), *node->folderId);
    auto *data = new QMimeData;
    data->setData(mimeType, QJsonDocument(record).toJson(QJsonDocument::Compact));
    return data;
}

// Reads what mimeData wrote. Broken JSON parses to an empty object, whose empty type matches no
// kind, so it ends as none just like an unknown type. The stored folderId is not read.
std::optional<TreeDrag> NoteTreeModel::dragOf(const QMimeData *data)
{
    if (!data || !data->hasFormat(mimeType))
        return std::nullopt;
    const QJsonObject record = QJsonDocument::fromJson(data->data(mimeType)).object();
    const QString type = record.value(QStringLiteral("type")).toString();
    TreeDrag drag;
    drag.id = record.value(QStringLiteral("id")).toString();
    drag.index = record.value(QStringLiteral("index")).toInt(-1);
    for (TreeItemKind kind : {TreeItemKind::folder, TreeItemKind::note, TreeItemKind::canvas, TreeItemKind::pdf})
        if (type == QLatin1String(treeKindName(kind))) {
            drag.kind = kind;
            return drag;
        }
    return std::nullopt;
}

// Dropping changes where an item sits and does not copy it, so move is the one action offered.
Qt::DropActions NoteTreeModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

// None stands for the root here, not for a refused drop; canDropMimeData decides on refusal.
std::optional<QString> NoteTreeModel::dropTarget(int row, const QModelIndex &parent) const
{
    // On a row (row -1): the folder it is or sits in. Between rows: the folder those rows sit in.
    if (row < 0)
        return dropFolderAt(parent);
    const Node *node = nodeOf(parent);
    return node && node->kind == RowKind::folder ? std::optional<QString>(node->id) : std::nullopt;
}

bool NoteTreeModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int row, int,
                                    const QModelIndex &parent) const
{
    const std::optional<TreeDrag> drag = dragOf(data);
    if (!drag)
        return false;
    // Other kinds hold no items, so they cannot end up inside themselves and may go anywhere.
    if (drag->kind != TreeItemKind::folder)
        return true;
    // A folder may not go into itself or anything inside it.
    std::optional<QString> target = dropTarget(row, parent);
    QSet<QString> seen;
    // Climbs from the target towards the root. With A holding B and B holding C, dragging A onto C
    // visits C, then B, then meets A and is refused. The seen set ends the climb if stored parents
    // form a loop.
    while (target && !seen.contains(*target)) {
        if (*target == drag->id)
            return false;
        seen.insert(*target);
        const int node = m_folderNodes.value(*target, -1);
        // A parent that is not in the tree ends the climb, as the folder above it is shown at the
        // root.
        target = node < 0 ? std::nullopt : m_nodes[size_t(node)].folderId;
    }
    return true;
}

// Checks again before acting, which also guarantees that dragOf has a value to dereference below.
// True means the request was sent, not that the move succeeded.
bool NoteTreeModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                 const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    Q_EMIT dropRequested(*dragOf(data), dropTarget(row, parent));
    return true;
}

} // namespace hl

#include "moc_note_tree_model.cpp"
