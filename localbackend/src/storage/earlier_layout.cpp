/*
 * Moves object bytes from the name-based "storage" folder to the files that ObjectFiles assigns by
 * object id. It reads the object rows first, then renames file by file, and finally clears emptied
 * folders and reports what remains. A run that stopped halfway can be repeated: objects already
 * moved no longer have a file at the old path and are skipped.
 */
#include "storage/earlier_layout.h"

#include "base/log/console.h"
#include "db/transaction.h"
#include "storage/object_files.h"
#include "storage/object_name.h"
#include "storage/storage_error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace hl::localbackend {

namespace {

// Empty folders below `root`, deepest first, then `root` itself if it is empty by then.
void removeEmptyFolders(const QString &root)
{
    QStringList folders;
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << it.next();
    // A folder's path is always longer than its parent's, so sorting by length removes children
    // first. rmdir refuses a folder that still has content, which keeps leftover files in place.
    std::sort(folders.begin(), folders.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &folder : folders)
        QDir().rmdir(folder);
    QDir().rmdir(root);
}

} // namespace

void moveEarlierLayout(ConnectionPool &pool, const ObjectFiles &files, const QString &dataDir)
{
    const QString earlierRoot = QDir(dataDir).filePath(QStringLiteral("storage"));
    if (!QFileInfo(earlierRoot).isDir())
        return;

    auto transaction = Transaction::asSystem(pool, Transaction::Access::ReadOnly);
    const PgResult objects = transaction.exec("select id::text, bucket_id, name from storage.objects");
    transaction.commit();

    int moved = 0;
    for (int row = 0; row < objects.rowCount(); ++row) {
        QString earlier;
        try {
            earlier = QDir(earlierRoot)
                          .filePath(checkedBucketId(objects.text(row, 1)) + QLatin1Char('/') +
                                    checkedObjectName(objects.text(row, 2)));
        } catch (const StorageError &) {
            continue; // a name the earlier layout could not have stored
        }
        if (!QFileInfo(earlier).isFile())
            continue;
        const QString target = files.filePath(objects.text(row, 0), true);
        // An existing target is never overwritten. When it exists or the rename fails, the old
        // file stays where it was and counts towards the warning below.
        if (QFileInfo::exists(target) || !QFile::rename(earlier, target))
            continue;
        ++moved;
    }

    removeEmptyFolders(earlierRoot);
    if (moved > 0)
        printLine(QStringLiteral("Moved the bytes of %1 stored objects to %2").arg(moved).arg(files.root()));
    if (QFileInfo::exists(earlierRoot))
        printWarning(QStringLiteral("%1 still holds files that no stored object names; they are not served")
                         .arg(earlierRoot));
}

} // namespace hl::localbackend
