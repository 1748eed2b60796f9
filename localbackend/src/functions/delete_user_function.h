#pragma once

#include "http/http_response.h"

#include <QByteArray>
#include <QString>

namespace hl::localbackend {

class ConnectionPool;
class ObjectFiles;

// "deleteUser" {"userId"}: a user deletes their own account and nothing else. The auth user goes,
// and with it (by cascade) the profile and every owned row; the user's stored files go too: owned
// objects, the avatar, the PDF folder and the spaces' file folders.
class DeleteUserFunction
{
public:
    DeleteUserFunction(ConnectionPool &pool, const ObjectFiles &files);

    HttpResponse run(const QString &callerId, const QByteArray &body) const;

private:
    ConnectionPool &m_pool;
    const ObjectFiles &m_files;
};

} // namespace hl::localbackend
