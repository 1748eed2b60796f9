#pragma once

#include "features/notes/models/folder_model.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace hl {

// True when `target` is `dragged` or lies inside it, following the parents of `folders`: a folder may
// be dropped neither on itself nor on anything inside it. None (the root) is never inside a folder.
bool isFolderAncestor(const QList<FolderModel> &folders, const QString &dragged,
                      const std::optional<QString> &target);

// The folder and every folder inside it, at any depth.
QSet<QString> folderSubtree(const QList<FolderModel> &folders, const QString &folderId);

// The subtree's folders ordered so that every folder comes after the folders inside it: the order in
// which they can be deleted one by one.
QList<QString> foldersInnermostFirst(const QList<FolderModel> &folders, const QString &folderId);

} // namespace hl
