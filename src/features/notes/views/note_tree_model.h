#pragma once

#include "features/notes/view_models/note_workspace_state.h"
#include "features/notes/view_models/tree_drag.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace hl {

// The sidebar's tree over the workspace's lists: root folders, root notes, root canvases, root PDF
// files; inside each folder its subfolders, notes, canvases and PDF files, or the line "폴더가 비어
// 있습니다". Rows are built in one pass when a list changes; a change of the highlighted canvas or PDF
// only repaints. Drops are not applied here but handed to `dropRequested`.
class NoteTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum class RowKind { folder, note, canvas, pdf, empty };
    enum Role {
        KindRole = Qt::UserRole + 1,
        IdRole,
        // Position in its list of the workspace (folders, notes, canvases), -1 for others.
        ListIndexRole,
        SelectedRole,
        // A PDF row's "status", "unknown" when it has none.
        StatusRole,
    };
    static const QString mimeType;
    static const QString emptyFolderText;
    // The "status" of a PDF whose processing failed; its row says so in its tooltip.
    static const QString failedPdfStatus;
    static const QString failedPdfText;

    explicit NoteTreeModel(QObject *parent = nullptr);

    // Rebuilds the rows when a list of `state` is not the one last shown; otherwise only the
    // highlight follows, for the view to repaint. True when the rows were rebuilt.
    bool show(const NoteWorkspaceState &state);

    // The row of a folder, for restoring its open state.
    QModelIndex folderIndex(const QString &folderId) const;
    RowKind kindOf(const QModelIndex &index) const;
    // The folder a drop on `index` lands in: a folder row is itself, any other row the folder it sits
    // in; none for the root.
    std::optional<QString> dropFolderAt(const QModelIndex &index) const;
    static std::optional<TreeDrag> dragOf(const QMimeData *data);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

Q_SIGNALS:
    void dropRequested(hl::TreeDrag drag, std::optional<QString> folderId);

private:
    struct Node
    {
        RowKind kind;
        QString id;
        QString text;
        int listIndex = -1;
        int parent = -1;
        int row = 0;
        std::optional<QString> folderId;
        QString status;
        std::vector<int> children;
    };

    void rebuild(const NoteWorkspaceState &state);
    int addNode(Node node, int parent);
    const Node *nodeOf(const QModelIndex &index) const;
    const std::vector<int> &childrenOf(int node) const;
    std::optional<QString> dropTarget(int row, const QModelIndex &parent) const;

    std::vector<Node> m_nodes;
    std::vector<int> m_rootRows;
    QHash<QString, int> m_folderNodes;
    QList<FolderModel> m_folders;
    QList<NoteModel> m_notes;
    QList<CanvasModel> m_canvases;
    QList<QJsonObject> m_pdfs;
    int m_selectedCanvasIndex = -1;
    std::optional<QString> m_selectedPdfId;
};

} // namespace hl
