/*
 * Prepares a clean local backend, fake parse and embedding servers, one user and a shown window,
 * so that SpaceFileDialog can be driven as a user would drive it. The constructor points the
 * user's service endpoints at the fakes and the local backend before a dialog can be opened. The
 * free functions then read what the dialog stored, by plain SQL or, for searching, through the
 * user's own client.
 */
#include "ingest_fixture.h"

#include "backend/rest/rpc_call.h"
#include "base/state/provider_container.h"
#include "features/ai/services/document_service_endpoints.h"
#include "features/spaces/models/space_file_ids.h"
#include "features/spaces/services/transcript_service_endpoint.h"
#include "features/spaces/views/space_file_dialog.h"
#include "llm/providers/llm_endpoints.h"
#include "support/ai_session/backend_keys.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/caption_fake/fake_caption_source.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace hl::test {

// The default answer of the parse server is one page with this text, so a test can search for it
// whatever bytes it uploaded.
const QString IngestFixture::documentText = QStringLiteral("분기 보고서 매출 증가 내용입니다");

IngestFixture::IngestFixture()
{
    // The caption source must be set before the backend starts: its child processes inherit it.
    FakeCaptionSource::shared().clear();
    auto &backend = LocalBackend::instance();
    backend.reset();
    // Keys are cleared before the two needed ones are set, so none is carried over from an earlier
    // fixture.
    clearBackendKeys();
    setBackendKey(QStringLiteral("openai"), QStringLiteral("sk-embeddings"));
    setBackendKey(QStringLiteral("upstage"), QStringLiteral("up-secret"));
    m_parser = std::make_unique<FakeDocumentParseServer>();
    // This must equal the key stored for "upstage" above, or the fake would be waiting for a
    // different key than the backend holds.
    m_parser->setExpectedKey(QStringLiteral("up-secret"));
    m_parser->setAnswer(FakeDocumentParseServer::pages({documentText}));
    m_embeddings = std::make_unique<FakeEmbeddingsServer>();
    m_me = std::make_unique<SpacesUser>(QStringLiteral("minji"));
    ProviderContainer &providers = m_me->providers();
    const std::shared_ptr<DocumentServiceEndpoints> documents =
        providers.read(documentServiceEndpointsProvider);
    documents->setUpstageBaseUrl(m_parser->baseUrl());
    // Spreadsheets and transcripts have no fake server of their own here: both go to paths on the
    // local backend.
    documents->setExcelParserBaseUrl(QUrl(backend.url().toString() + QStringLiteral("/spreadsheet")));
    providers.read(transcriptServiceEndpointProvider)
        ->setUrl(QUrl(backend.url().toString() + QStringLiteral("/transcript-service")));
    providers.read(llm::llmEndpointsProvider)->setBaseUrl(llm::LlmService::OpenAI, m_embeddings->baseUrl());
    m_window = std::make_unique<QWidget>();
    m_window->resize(1400, 1000);

    // pressAdd() accepts only a visible button, and a child widget is not visible while its parent
    // is hidden.
    m_window->show();
}

IngestFixture::~IngestFixture()
{
    // Dialogs read the user's providers: they go before the user does.
    m_window.reset();
    // The fake servers are not reset here. They go with the other members after this body, so they
    // outlast the dialogs and the user.
    m_me.reset();
}

// The storage id is built from the time in milliseconds times 100 plus a counter that is never
// reset. Two calls at 1000 ms, with the counter at 0 and 1, give 100000 and 100001, so spaces made
// within the same millisecond stay apart.
SpaceInfo IngestFixture::spaceInfo(const QString &title, const QStringList &memberIds) const
{
    static int made = 0;
    return SpaceInfo{.title = title,
                     .description = QStringLiteral("설명"),
                     .storageId = space_file_ids::storageFolderId(
                         m_me->id(), QDateTime::currentMSecsSinceEpoch() * 100 + made++),
                     .visibility = QStringLiteral("public"),
                     .category = QStringLiteral("기타"),
                     .memberIds = memberIds};
}

// Returns once the notes are loaded, or marks the test failed after 10 seconds and still returns
// the dialog. The window is its parent, so the pointer is valid until the fixture ends.
SpaceFileDialog *IngestFixture::openDialog(const SpaceInfo &info)
{
    auto *dialog = new SpaceFileDialog(m_me->providers(), info, m_window.get());
    // The spy is set before show() so that it is listening when loading ends. wait() needs a new
    // signal, so it is called only while loading is still going on.
    QSignalSpy loaded(dialog, &SpaceFileDialog::notesLoaded);
    dialog->show();
    if (dialog->isLoadingNotes() && !loaded.wait(10000))
        QTest::qFail("the notes did not load", __FILE__, __LINE__);
    return dialog;
}

// Writes the note straight into the table with this user as its creator and returns the new id.
// The text "abc" is stored as one insert, "abc" followed by a line break.
QString IngestFixture::createNote(const QString &title, const QString &text)
{
    const QJsonArray content{QJsonObject{{QStringLiteral("insert"), QString(text + QLatin1Char('\n'))}}};
    return LocalBackend::instance().sqlValue(
        QStringLiteral(
            "insert into public.notes (title, content, creator_id) values ($1, $2::jsonb, $3) returning id"),
        {title, QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact)), m_me->id()});
}

// Returns the count noted on each row next to the number of chunks really stored, so a test can
// compare the two. The subquery gives 0 for a file without chunks, which a plain join would drop.
QList<FileRowState> fileRowsOf(const QString &spaceId)
{
    QList<FileRowState> rows;
    for (const QStringList &row : LocalBackend::instance().sql(
             QStringLiteral(
                 "select f.file_name, f.file_ext, f.status, f.chunks_count, "
                 "(select count(*) from public.space_documents d where d.file_id = f.file_id) "
                 "from public.space_files f where f.space_id = $1 order by f.file_ext, f.file_name"),
             {spaceId}))
        rows.append({row[0], row[1], row[2], row[3].toInt(), row[4].toInt()});
    return rows;
}

// The caller knows the storage id from spaceInfo() before saving, while the space's own id is
// known only once its row exists.
QString spaceIdByStorage(const QString &storageId)
{
    return LocalBackend::instance().sqlValue(
        QStringLiteral("select id from public.spaces where storage_id = $1"), {storageId});
}

// Computes the query's vector locally with the fake server's own function, so it is comparable
// with the stored ones and needs no request. At most 5 hits are asked for. Ids are not made
// unique, so a file may appear once for each matching chunk, and an answer that is not an array
// gives an empty list.
QStringList searchHits(backend::SupabaseClient &userClient, const QString &spaceId, const QString &query)
{
    QJsonArray embedding;
    for (const double value : FakeEmbeddingsServer::fakeEmbedding(query))
        embedding.append(value);
    const QJsonObject args{{QStringLiteral("query_embedding"),
                            QString::fromUtf8(QJsonDocument(embedding).toJson(QJsonDocument::Compact))},
                           {QStringLiteral("match_threshold"), 0.3},
                           {QStringLiteral("match_count"), 5},
                           {QStringLiteral("space_ids"), QJsonArray{spaceId}}};
    const QJsonValue hits =
        hl::test::waitFor(userClient.rpc(QStringLiteral("match_space_documents"), args).execute());
    QStringList fileIds;
    for (const QJsonValue &hit : hits.toArray())
        fileIds.append(hit[u"file_id"].toString());
    return fileIds;
}

// A click on a missing, hidden or disabled button would not add anything, so that case is marked
// as a failure. qFail() does not stop the caller, which goes on after the return.
void pressAdd(SpaceFileDialog &dialog)
{
    auto *add = dialog.findChild<QPushButton *>(QStringLiteral("spaceFileAdd"));
    if (!add || !add->isVisible() || !add->isEnabled()) {
        QTest::qFail("no enabled 추가 button", __FILE__, __LINE__);
        return;
    }
    QTest::mouseClick(add, Qt::LeftButton);
}

} // namespace hl::test
