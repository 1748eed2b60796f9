/*
 * Answers questions about the folder tree from a flat list of folders that name their parents. The
 * upward question climbs parent links from the target; the downward ones group children by parent
 * and walk them depth first. Both remember visited folders, so damaged parent links cannot trap
 * them.
 */
#include "features/notes/view_models/folder_tree_rules.h"

#include <QHash>

namespace hl {

namespace {

QHash<QString, QList<QString>> childFoldersByParent(const QList<FolderModel> &folders)
{
    QHash<QString, QList<QString>> children;
    for (const FolderModel &folder : folders)
        if (folder.id && folder.parentId)
            children[*folder.parentId].append(*folder.id);
    return children;
}

void appendInnermostFirst(const QHash<QString, QList<QString>> &children, const QString &folderId,
                          QSet<QString> &seen, QList<QString> &order)
{
    if (seen.contains(folderId))
        return; // a cycle in stored rows must not loop forever
    // Marked before descending: if A and B are each other's parent, a walk from A meets A again
    // under B, stops there and gives B, A.
    seen.insert(folderId);
    for (const QString &child : children.value(folderId))
        appendInnermostFirst(children, child, seen, order);
    // Added after its children, so A holding B holding C gives C, B, A.
    order.append(folderId);
}

} // namespace

bool isFolderAncestor(const QList<FolderModel> &folders, const QString &dragged,
                      const std::optional<QString> &target)
{
    QHash<QString, std::optional<QString>> parentOf;
    for (const FolderModel &folder : folders)
        if (folder.id)
            parentOf.insert(*folder.id, folder.parentId);
    std::optional<QString> current = target;
    QSet<QString> visited;
    while (current) {
        // Compared before the look-up, so a folder counts as inside itself even when the list
        // lacks it.
        if (*current == dragged)
            return true;
        if (visited.contains(*current) || !parentOf.contains(*current))
            return false;
        visited.insert(*current);
        current = parentOf.value(*current);
    }
    return false;
}

QSet<QString> folderSubtree(const QList<FolderModel> &folders, const QString &folderId)
{
    const QList<QString> order = foldersInnermostFirst(folders, folderId);
    return QSet<QString>(order.begin(), order.end());
}

QList<QString> foldersInnermostFirst(const QList<FolderModel> &folders, const QString &folderId)
{
    QSet<QString> seen;
    QList<QString> order;
    appendInnermostFirst(childFoldersByParent(folders), folderId, seen, order);
    return order;
}

} // namespace hl
