/*
 * Sets up a signed-in user on the local backend and writes spaces and files for them. The
 * constructor creates the member, signs a new client in as that member, and then hands the client
 * to the provider container that the repository is read from. createSpace() and addFile() write
 * through this client, so they act as the signed-in user, while storageIdOf() asks the database
 * through LocalBackend instead. addFile() needs the folder id found by storageIdOf(), so the space
 * has to exist first.
 */
#include "support/spaces/spaces_user.h"

#include "backend/auth/auth_client.h"
#include "backend/backend_client_provider.h"
#include "backend/rest/single_query.h"
#include "backend/storage/storage_bucket.h"
#include "base/secrets/memory_secret_store.h"
#include "features/spaces/models/space_file_ids.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/members.h"

#include <QDateTime>
#include <QJsonObject>

namespace hl::test {

SpacesUser::SpacesUser(const QString &name)
{
    auto &backend = LocalBackend::instance();
    m_id = createMember(name);
    m_client = std::make_unique<backend::SupabaseClient>(backend.url(), backend.anonKey(),
                                                         std::make_unique<MemorySecretStore>());
    hl::test::waitFor(m_client->auth().initialize());
    // The address and password must be the ones createMember() registered for this name, or there
    // is no account to sign in to.
    hl::test::waitFor(m_client->auth().signInWithPassword(name + QStringLiteral("@example.com"),
                                                          QStringLiteral("password123")));
    m_providers = std::make_unique<ProviderContainer>();
    useBackendClient(*m_providers, *m_client);
    // Read after useBackendClient(), so that the container already has this user's client when it
    // provides the repository.
    m_repository = m_providers->read(spacesRepositoryProvider);
}

SpacesUser::~SpacesUser()
{
    // The container's live lists and notifiers use the client: they go first.
    m_providers.reset();
}

// The number behind the folder id is the time in milliseconds times 100 plus a running count: two
// spaces made at millisecond 5000 get 500000 and 500001.
QString SpacesUser::createSpace(const TestSpace &space)
{
    // Distinct folder ids even for spaces made within one millisecond.
    const qint64 millis = QDateTime::currentMSecsSinceEpoch() * 100 + m_spaces++;
    const QJsonObject row{{QStringLiteral("title"), space.title},
                          {QStringLiteral("description"), space.description},
                          {QStringLiteral("storage_id"), space_file_ids::storageFolderId(m_id, millis)},
                          {QStringLiteral("owner_id"), m_id},
                          {QStringLiteral("visibility"), space.visibility},
                          {QStringLiteral("category"), space.category}};
    // The row carries no id of its own, so the insert also selects the new one, and single() asks
    // for one object instead of a list. Without a string there, the returned id is empty.
    const QJsonObject written = hl::test::waitFor(
        m_client->from(QStringLiteral("spaces")).insert(row).select(QStringLiteral("id")).single().execute());
    return written.value(QStringLiteral("id")).toString();
}

QString SpacesUser::storageIdOf(const QString &spaceId)
{
    return LocalBackend::instance().sqlValue(
        QStringLiteral("select storage_id from public.spaces where id = $1"), {spaceId});
}

void SpacesUser::addFile(const QString &spaceId, const QString &fileId, const QString &fileName)
{
    const QString path = space_file_ids::objectPath(storageIdOf(spaceId), fileId);
    // The content is made from the name, "bytes of a.pdf" for "a.pdf", so files with different
    // names differ in their bytes.
    hl::test::waitFor(m_client->storage()
                          .from(SpacesRepository::bucket)
                          .upload(path, QByteArray("bytes of ") + fileName.toUtf8()));
    // The row is written directly as processed with no chunks, once the wait for the upload is
    // over.
    const QJsonObject row{{QStringLiteral("file_id"), fileId},
                          {QStringLiteral("space_id"), spaceId},
                          {QStringLiteral("file_name"), fileName},
                          {QStringLiteral("file_ext"), space_file_ids::fileExtension(fileName)},
                          {QStringLiteral("status"), QStringLiteral("processed")},
                          {QStringLiteral("chunks_count"), 0}};
    hl::test::waitFor(m_client->from(QStringLiteral("space_files")).insert(row).execute());
}

} // namespace hl::test
