/*
 * Sets up one owner with one space in a freshly reset local backend, and points the owner's
 * outside services at fake servers in this process. The constructor does the work in a fixed
 * order: reset, keys, servers, owner, endpoints, space. The remaining methods read the space's
 * rows and objects directly from the backend, so tests can compare plain strings and counts.
 */
#include "edit_fixture.h"

#include "base/state/provider_container.h"
#include "features/ai/services/document_service_endpoints.h"
#include "features/spaces/repo/spaces_repository.h"
#include "features/spaces/services/transcript_service_endpoint.h"
#include "llm/providers/llm_endpoints.h"
#include "support/ai_session/backend_keys.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace hl::test {

namespace {

// Each key is given both to the backend and to the fake server that expects it, so the two sides
// cannot drift apart.
const QString embeddingKey = QStringLiteral("sk-embeddings");
const QString upstageKey = QStringLiteral("up-secret");

} // namespace

EditFixture::EditFixture()
{
    LocalBackend::instance().reset();
    clearBackendKeys();
    setBackendKey(QStringLiteral("openai"), embeddingKey);
    setBackendKey(QStringLiteral("upstage"), upstageKey);
    m_embeddings = std::make_unique<FakeEmbeddingsServer>();
    m_embeddings->setExpectedKey(embeddingKey);
    m_parser = std::make_unique<FakeDocumentParseServer>();
    m_parser->setExpectedKey(upstageKey);
    // The handler reads the status and the transcript when a request comes, so a test may set them
    // after construction. It holds this pointer, so the fixture must stay where it was built.
    m_transcripts = std::make_unique<FakeHttpServer>([this](const RecordedRequest &, QTcpSocket *socket) {
        FakeHttpServer::respond(socket, transcriptStatus, "application/json",
                                QJsonDocument(transcript).toJson(QJsonDocument::Compact));
    });

    m_owner = std::make_unique<SpacesUser>(QStringLiteral("minji"));
    ProviderContainer &providers = m_owner->providers();
    // Only the owner's providers lead to the fake servers; users made by user() keep their own
    // settings.
    providers.read(llm::llmEndpointsProvider)->setBaseUrl(llm::LlmService::OpenAI, m_embeddings->baseUrl());
    providers.read(documentServiceEndpointsProvider)->setUpstageBaseUrl(m_parser->baseUrl());
    providers.read(transcriptServiceEndpointProvider)->setUrl(m_transcripts->url());
    const QString id = m_owner->createSpace({.title = QStringLiteral("법률 자료"),
                                             .visibility = QStringLiteral("members_only"),
                                             .category = QStringLiteral("법률"),
                                             .description = QStringLiteral("판례와 메모")});
    m_space = reloadSpace();
    Q_ASSERT(m_space.id == id);
}

EditFixture::~EditFixture() = default;

// Each call makes a new user, also for a name used before. The pointers keep returned references
// valid while the list grows.
SpacesUser &EditFixture::user(const QString &name)
{
    m_others.append(std::make_shared<SpacesUser>(name));
    return *m_others.last();
}

// Returns a fresh copy and leaves m_space alone. During construction m_space has no id yet, so the
// space is found by its owner; later calls use the id, as the owner may have made more spaces.
SpaceModel EditFixture::reloadSpace()
{
    const QString id =
        m_space.id.isEmpty()
            ? LocalBackend::instance().sqlValue(
                  QStringLiteral("select id from public.spaces where owner_id = $1"), {m_owner->id()})
            : m_space.id;
    return hl::test::waitFor(m_owner->repository().getSpaceById(id));
}

QStringList EditFixture::fileRows() const
{
    QStringList rows;
    for (const QStringList &row : LocalBackend::instance().sql(
             QStringLiteral("select file_name, file_ext, status, chunks_count::text from public.space_files "
                            "where space_id = $1 order by file_name, file_id"),
             {m_space.id}))
        rows << row.join(u'|');
    return rows;
}

// Counts real chunk rows, unlike chunks_count in fileRows(), which is a number stored with the
// file.
int EditFixture::chunkCount(const QString &fileId) const
{
    return LocalBackend::instance()
        .sqlValue(QStringLiteral(
                      "select count(*) from public.space_documents where space_id = $1 and file_id = $2"),
                  {m_space.id, fileId})
        .toInt();
}

int EditFixture::chunkCount() const
{
    return LocalBackend::instance()
        .sqlValue(QStringLiteral("select count(*) from public.space_documents where space_id = $1"),
                  {m_space.id})
        .toInt();
}

// Objects are filed under the storage id, not under the space id.
QStringList EditFixture::objects() const
{
    return LocalBackend::instance().storedObjects().filter(QStringLiteral("space_files/") +
                                                           m_space.storageId + u'/');
}

QStringList EditFixture::memberRows() const
{
    QStringList rows;
    for (const QStringList &row : LocalBackend::instance().sql(
             QStringLiteral(
                 "select user_id::text || ':' || role from public.space_members where space_id = $1 "
                 "order by 1"),
             {m_space.id}))
        rows << row.first();
    return rows;
}

NoteModel EditFixture::note(const QString &id, const QString &title, const QString &text)
{
    NoteModel note;
    note.id = id;
    note.title = title;
    note.content = QJsonArray{QJsonObject{{QStringLiteral("insert"), text}}};
    return note;
}

QString longParagraph(const QString &word)
{
    // "ab" gives 240 times three characters without the last space, 719 in all.
    return QString(word + u' ').repeated(240).trimmed();
}

} // namespace hl::test
