#pragma once

#include "base/state/provider.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

// The pictures of board posts in the public bucket `board_images`. Each upload is a new object with a
// random name, so that neither the name nor its order tells who uploaded it or when.
class BoardImageRepository
{
public:
    explicit BoardImageRepository(backend::SupabaseClient &client);

    // Uploads the file's bytes unchanged and gives the object's public address. Throws when the file
    // cannot be read or the upload fails.
    QCoro::Task<QString> upload(QString localPath) const;
    // Removes the objects that these public addresses name in the bucket and that the signed-in user
    // uploaded; addresses of anything else are left alone. Throws when the removal fails.
    QCoro::Task<void> removeUploaded(QStringList addresses) const;

private:
    backend::SupabaseClient &client() const;

    QPointer<backend::SupabaseClient> m_client;
};

extern const Provider<std::shared_ptr<BoardImageRepository>> boardImageRepo;

} // namespace hl
