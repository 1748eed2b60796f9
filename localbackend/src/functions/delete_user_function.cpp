/*
 * Removes the caller's account, its storage rows and their files. The transaction runs with the
 * system's rights, so the comparison of userId with callerId is what limits the deletion to one
 * account. Files are set aside before the commit and finished after it, so a commit that throws
 * never reaches finish().
 */
#include "functions/delete_user_function.h"

#include "db/transaction.h"
#include "functions/function_reply.h"
#include "storage/object_files.h"
#include "storage/staged_file_removal.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace hl::localbackend {

DeleteUserFunction::DeleteUserFunction(ConnectionPool &pool, const ObjectFiles &files)
    : m_pool(pool), m_files(files)
{
}

HttpResponse DeleteUserFunction::run(const QString &callerId, const QByteArray &body) const
{
    const QString userId = QJsonDocument::fromJson(body).object().value(QLatin1String("userId")).toString();
    if (userId.isEmpty())
        return functionError(400, QStringLiteral("userId is required"));
    if (userId != callerId)
        return functionError(403, QStringLiteral("Only your own account can be deleted"));

    auto transaction = Transaction::asSystem(m_pool);
    // The ids come back because the rows are gone by the time the file paths are built. The
    // underscore after the id matters: user_7_ does not match user_71_.
    const PgResult objects =
        transaction.exec("delete from storage.objects where owner::text = $1 "
                         "or (bucket_id = 'avatars' and name = 'avatar_' || $1) "
                         "or (bucket_id = 'pdf-documents' and split_part(name, '/', 1) = $1) "
                         "or (bucket_id = 'space_files' and starts_with(name, 'user_' || $1 || '_')) "
                         "returning id",
                         {userId});
    const PgResult removed = transaction.exec("delete from auth.users where id::text = $1", {userId});
    // Returning here destroys the transaction uncommitted, which rolls back the deleted object
    // rows too.
    if (removed.affectedRows() != 1)
        return functionError(404, QStringLiteral("User not found"));

    StagedFileRemoval files;
    for (int row = 0; row < objects.rowCount(); ++row)
        files.setAside(m_files.filePath(objects.text(row, 0)));
    transaction.commit();
    files.finish();
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("message"), QStringLiteral("User deleted")}});
}

} // namespace hl::localbackend
