/*
 * Keeps PDFs in three places in step: the file in a storage bucket, a document row, and one row
 * per embedded text chunk. Storing writes the document row first, then splits and embeds the text,
 * and the row's status follows the outcome; searching embeds the question with the same service
 * and lets a database function compare the vectors. Uploading comes before storing, because the
 * public URL it gives is saved in the document row and later leads deletion back to the file. Most
 * operations log a failure and throw it again with their own prefix.
 */
#include "features/notes/repo/pdf_vector_repository.h"

#include "backend/backend_client_provider.h"
#include "backend/rest/all_rows.h"
#include "backend/rest/order_options.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/error/exception_text.h"
#include "base/log/console.h"
#include "base/state/ref.h"
#include "base/text/stable_text_hash.h"
#include "base/time/iso_date_time_writer.h"
#include "features/ai/services/embedding_service.h"
#include "features/ai/services/function_api_key.h"
#include "features/ai/services/picked_file_content.h"
#include "features/pdfviewer/models/pdf_object_path.h"
#include "llm/text/recursive_character_text_splitter.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonValue>

#include <exception>

namespace hl {

using backend::OrderOptions;

namespace {

const QString bucket = QStringLiteral("pdf-documents");
const QString documentsTable = QStringLiteral("pdf_documents");
const QString vectorsTable = QStringLiteral("pdf_vectors");
constexpr double matchThreshold = 0.1;
constexpr int matchCount = 5;
// Sizes for the text splitter: a chunk aims at no more than 1000 characters, and neighbours share
// up to 200, so a sentence cut at a border can still appear whole in one of them.
constexpr qsizetype chunkSize = 1000;
constexpr qsizetype chunkOverlap = 200;

QString now()
{
    return toIsoLocal(QDateTime::currentDateTime());
}

QJsonArray numbers(const QList<double> &vector)
{
    QJsonArray array;
    for (const double component : vector)
        array.append(component);
    return array;
}

// An element that is no object becomes an empty one, so the list is as long as the array.
QList<QJsonObject> objectsOf(const QJsonArray &rows)
{
    QList<QJsonObject> objects;
    objects.reserve(rows.size());
    for (const QJsonValue &row : rows)
        objects.append(row.toObject());
    return objects;
}

// Gives the picked file's bytes, or throws when there are neither bytes nor a path, or when only a
// path is given and nothing exists there. The order of the checks matters: the second one reads
// the path, which the first has shown to be present.
QCoro::Task<QByteArray> contentOf(PickedFile file)
{
    if (!file.bytes && !file.path)
        throw AppException(QStringLiteral("파일 데이터를 읽을 수 없습니다"));
    if (!file.bytes && !QFileInfo::exists(*file.path))
        throw AppException(QStringLiteral("파일을 찾을 수 없습니다: ") + *file.path);
    QCoro::Task<std::optional<QByteArray>> reading = pickedFileContent(file);
    co_return *co_await std::move(reading);
}

} // namespace

// The client is held as a plain pointer and not owned, so it must outlive this object and its
// running tasks; the embedding service is kept alive by the shared pointer.
PdfVectorRepository::PdfVectorRepository(backend::SupabaseClient &client,
                                         std::shared_ptr<EmbeddingService> embeddingService)
    : m_client(&client), m_embeddingService(std::move(embeddingService))
{
}

// The time keeps apart two PDFs of the same name: stored at milliseconds 1000 and 1001 they get
// pdf_1000_h and pdf_1001_h, where h is the same hash. The same name within one millisecond gives
// the same id.
QString PdfVectorRepository::makePdfId(const QString &fileName)
{
    return QStringLiteral("pdf_") + QString::number(QDateTime::currentMSecsSinceEpoch()) + u'_' +
           QString::number(stableTextHash(fileName));
}

QCoro::Task<QString> PdfVectorRepository::uploadPdfToStorage(QString fileName, PickedFile file,
                                                             QString userId)
{
    printLine(QStringLiteral("📤 Supabase Storage 업로드 시작: ") + fileName);
    try {
        const QString path = pdfObjectPath(userId, fileName);
        // Read inside the try block, so a missing file is reported with the same upload prefix as
        // a storage error.
        QCoro::Task<QByteArray> reading = contentOf(file);
        const QByteArray content = co_await std::move(reading);
        const QString key = co_await m_client->storage().from(bucket).upload(path, content);
        printLine((file.bytes ? QStringLiteral("✅ Storage 업로드 완료 (bytes): ")
                              : QStringLiteral("✅ Storage 업로드 완료 (file): ")) +
                  key);
        // The URL is built from the path that was sent, not from the key the upload returned.
        const QString url = m_client->storage().from(bucket).getPublicUrl(path);
        printLine(QStringLiteral("🔗 Storage URL: ") + url);
        co_return url;
    } catch (...) {
        printWarning(QStringLiteral("❌ PDF Storage 업로드 실패: ") + errorText(std::current_exception()));
        throw AppException(QStringLiteral("파일 업로드 실패: ") + exceptionText(std::current_exception()));
    }
}

// Runs in a fixed order: document row, chunks, embeddings, chunk rows, completion. A failure at
// any step leaves the try block through one handler, which only keeps the exception; the row is
// marked and the exception thrown on after it.
QCoro::Task<QString> PdfVectorRepository::storePdfInVectorStore(QString text, QString fileName,
                                                                QString filePath, ProgressCallback onProgress,
                                                                QString storageUrl, QString userId)
{
    const QString pdfId = makePdfId(fileName);
    // Holds the failure past the handler, because C++ does not allow co_await inside a catch block
    // and marking the row has to be awaited.
    std::exception_ptr failure;
    try {
        const QJsonObject document{
            {QStringLiteral("id"), pdfId},           {QStringLiteral("file_name"), fileName},
            {QStringLiteral("file_path"), filePath}, {QStringLiteral("storage_url"), storageUrl},
            {QStringLiteral("user_id"), userId},     {QStringLiteral("folder_id"), QJsonValue::Null},
            {QStringLiteral("created_at"), now()},   {QStringLiteral("status"), QStringLiteral("processing")},
        };
        // Inserted before the slow work, so that a later failure has a row to be marked on.
        co_await m_client->from(documentsTable).insert(document);

        printLine(QStringLiteral("📄 텍스트 분할 (청크 크기: %1, 겹침: %2)").arg(chunkSize).arg(chunkOverlap));
        llm::RecursiveCharacterTextSplitter::Options options;
        options.chunkSize = chunkSize;
        options.chunkOverlap = chunkOverlap;
        const QStringList chunks = llm::RecursiveCharacterTextSplitter(options).splitText(text);
        const int total = int(chunks.size());
        printLine(QStringLiteral("📄 청크 수: %1").arg(total));

        // Fetched once and used for every chunk; a failure here also marks the document row.
        const QString apiKey = co_await requireOpenAiApiKey(*m_client);
        // Chunk rows are collected in memory and sent only after the last embedding. If chunk 3 of
        // 5 fails, the two finished rows are dropped and nothing has been written to the vectors
        // table.
        QJsonArray rows;
        for (int i = 0; i < total; ++i) {
            // The callback may be empty. It counts from 1, while chunk_index below counts from 0:
            // the first of 5 chunks reports (1, 5) and is stored with index 0.
            if (onProgress)
                onProgress(i + 1, total);
            QList<double> embedding;
            try {
                embedding = co_await m_embeddingService->generateEmbedding(apiKey, chunks[i]);
            } catch (...) {
                printWarning(QStringLiteral("❌ 청크 %1 임베딩 실패: ").arg(i + 1) +
                             errorText(std::current_exception()));
                // Adds the chunk's number to the cause; the outer handler catches this exception,
                // so the number also reaches the row's error_message.
                throw AppException(QStringLiteral("청크 %1 임베딩 생성 실패: ").arg(i + 1) +
                                   exceptionText(std::current_exception()));
            }
            rows.append(QJsonObject{
                {QStringLiteral("pdf_id"), pdfId},
                {QStringLiteral("chunk_index"), i},
                {QStringLiteral("content"), chunks[i]},
                {QStringLiteral("embedding"), numbers(embedding)},
                {QStringLiteral("created_at"), now()},
            });
            printLine(QStringLiteral("✅ 청크 %1/%2 임베딩 완료").arg(i + 1).arg(total));
        }

        // With no chunks there is nothing to insert, and the document is still completed, with a
        // chunks_count of 0.
        if (!rows.isEmpty())
            co_await m_client->from(vectorsTable).insert(rows);
        printLine(QStringLiteral("✅ %1개 벡터 데이터 저장 완료").arg(rows.size()));

        const QJsonObject completed{
            {QStringLiteral("status"), QStringLiteral("completed")},
            {QStringLiteral("chunks_count"), total},
            {QStringLiteral("updated_at"), now()},
        };
        // A row that is not there to update means the PDF was not stored.
        const QJsonArray updated = co_await m_client->from(documentsTable)
                                       .update(completed)
                                       .eq(QStringLiteral("id"), pdfId)
                                       .select(QStringLiteral("id"));
        // An update that matches no row is no error to the backend, so the returned ids are the
        // only sign that the row disappeared during the embedding.
        if (updated.isEmpty())
            throw AppException(QStringLiteral("The PDF row is gone: ") + pdfId);
        co_return pdfId;
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached only after a failure, since success returns from inside the try block; the held
    // exception is therefore never null here.
    printWarning(QStringLiteral("❌ PDF Vector Store 저장 실패: ") + errorText(failure));
    co_await markFailed(pdfId, exceptionText(failure));
    // Thrown on as caught, with its type and text unchanged and no prefix added.
    std::rethrow_exception(failure);
}

// Swallows its own errors, because an exception from here would replace the processing failure
// that the caller is about to rethrow. If the document insert itself failed, the update matches no
// row and passes quietly.
QCoro::Task<void> PdfVectorRepository::markFailed(QString pdfId, QString errorMessage)
{
    try {
        const QJsonObject failed{
            {QStringLiteral("status"), QStringLiteral("error")},
            {QStringLiteral("error_message"), errorMessage},
            {QStringLiteral("updated_at"), now()},
        };
        co_await m_client->from(documentsTable).update(failed).eq(QStringLiteral("id"), pdfId);
    } catch (...) {
        // The processing failure itself is thrown to the caller; this only marks the row.
        printWarning(QStringLiteral("❌ 상태 업데이트 실패: ") + errorText(std::current_exception()));
    }
}

// Unlike deletePdf, it has no document row from which to rebuild the path, so a URL that gives no
// path is an error. Storage errors pass through without a prefix.
QCoro::Task<void> PdfVectorRepository::removeStoredPdf(QString storageUrl)
{
    const std::optional<QString> path = pdfObjectPathOfUrl(storageUrl);
    if (!path)
        throw AppException(QStringLiteral("Not a stored PDF: ") + storageUrl);
    const QStringList paths{*path};
    co_await m_client->storage().from(bucket).remove(paths);
    printLine(QStringLiteral("✅ Storage 파일 삭제 완료: ") + *path);
}

QCoro::Task<QList<QJsonObject>> PdfVectorRepository::searchSimilarContent(QString pdfId, QString query)
{
    try {
        const QString apiKey = co_await requireOpenAiApiKey(*m_client);
        // The question must be embedded by the same service as the chunks, or the distances
        // between the vectors would mean nothing.
        const QList<double> embedding = co_await m_embeddingService->generateEmbedding(apiKey, query);
        const QJsonObject args{
            {QStringLiteral("query_embedding"), numbers(embedding)},
            {QStringLiteral("match_threshold"), matchThreshold},
            {QStringLiteral("match_count"), matchCount},
            {QStringLiteral("pdf_id_filter"), pdfId},
        };
        // The threshold, the limit and the filter on one PDF are passed as arguments, so the
        // selection happens in the database function and its order is kept here.
        const QJsonValue answer = co_await m_client->rpc(QStringLiteral("match_pdf_documents"), args);
        // An answer that is no array converts to an empty one and so reads as no matches.
        co_return objectsOf(answer.toArray());
    } catch (...) {
        printWarning(QStringLiteral("❌ PDF 내용 검색 실패: ") + errorText(std::current_exception()));
        throw AppException(QStringLiteral("PDF 검색 실패: ") + exceptionText(std::current_exception()));
    }
}

QCoro::Task<QList<QJsonObject>> PdfVectorRepository::getUserPdfs(QString userId)
{
    try {
        OrderOptions newestFirst;
        newestFirst.ascending = false;
        // The id breaks ties between equal creation times. That gives a total order, which reading
        // in pages needs in order not to repeat or skip rows.
        const QJsonArray rows =
            co_await backend::readAllRows(m_client->from(documentsTable)
                                              .select()
                                              .eq(QStringLiteral("user_id"), userId)
                                              .order(QStringLiteral("created_at"), newestFirst)
                                              .order(QStringLiteral("id")));
        co_return objectsOf(rows);
    } catch (...) {
        printWarning(QStringLiteral("❌ PDF 목록 조회 실패: ") + errorText(std::current_exception()));
        throw AppException(QStringLiteral("PDF 목록 조회 실패: ") + exceptionText(std::current_exception()));
    }
}

// Deletes from the outside in: file, chunk rows, document row. The document row goes last because
// it holds the URL and names needed to find the rest, so a delete that stopped at the chunks can
// be run again.
QCoro::Task<void> PdfVectorRepository::deletePdf(QString pdfId)
{
    try {
        const QJsonObject row = co_await m_client->from(documentsTable)
                                    .select(QStringLiteral("storage_url,user_id,file_name"))
                                    .eq(QStringLiteral("id"), pdfId)
                                    .single();
        const QJsonValue userId = row.value(u"user_id");
        const QJsonValue fileName = row.value(u"file_name");
        // Both values are needed to rebuild the storage path below, and they are checked before
        // anything is deleted.
        if (!userId.isString() || !fileName.isString())
            throw AppException(QStringLiteral("The PDF row has no owner or name: ") + pdfId);

        const QString storageUrl = row.value(u"storage_url").toString();
        // A null or absent URL converts to an empty string and means there is no file to remove.
        if (!storageUrl.isEmpty()) {
            try {
                const std::optional<QString> fromUrl = pdfObjectPathOfUrl(storageUrl);
                // The path read from the URL wins; the one rebuilt from owner and name is used
                // only when the URL cannot be parsed.
                const QString path = fromUrl.value_or(pdfObjectPath(userId.toString(), fileName.toString()));
                const QStringList paths{path};
                co_await m_client->storage().from(bucket).remove(paths);
                printLine((fromUrl ? QStringLiteral("✅ Storage 파일 삭제 완료: ")
                                   : QStringLiteral("✅ Storage 파일 삭제 완료 (fallback): ")) +
                          path);
            } catch (...) {
                // The row and its chunks go below; a file left in storage is clean-up.
                printWarning(QStringLiteral("⚠️ Storage 파일 삭제 실패: ") +
                             errorText(std::current_exception()));
            }
        }

        co_await m_client->from(vectorsTable).deleteRows().eq(QStringLiteral("pdf_id"), pdfId);
        printLine(QStringLiteral("✅ PDF 벡터 데이터 삭제 완료"));
        const QJsonArray deleted = co_await m_client->from(documentsTable)
                                       .deleteRows()
                                       .eq(QStringLiteral("id"), pdfId)
                                       .select(QStringLiteral("id"));
        // The delete returns the ids it removed; an empty answer means the row was still not
        // deleted, and this turns it into a failure.
        if (deleted.isEmpty())
            throw AppException(QStringLiteral("The PDF row was not deleted: ") + pdfId);
        printLine(QStringLiteral("✅ PDF 메타데이터 삭제 완료"));
        printLine(QStringLiteral("✅ PDF 완전 삭제 완료: ") + pdfId);
    } catch (...) {
        printWarning(QStringLiteral("❌ PDF 삭제 실패: ") + errorText(std::current_exception()));
        throw AppException(QStringLiteral("PDF 삭제 실패: ") + exceptionText(std::current_exception()));
    }
}

// The filter on the user leaves other users' rows alone. No ids are asked back, so an update that
// matches nothing also returns normally.
QCoro::Task<void> PdfVectorRepository::movePdfToFolder(std::optional<QString> folderId, QString pdfId,
                                                       QString userId)
{
    try {
        // No folder is sent as an explicit null, which clears the column and puts the PDF at the
        // root.
        const QJsonObject values{
            {QStringLiteral("folder_id"), folderId ? QJsonValue(*folderId) : QJsonValue(QJsonValue::Null)}};
        co_await m_client->from(documentsTable)
            .update(values)
            .eq(QStringLiteral("id"), pdfId)
            .eq(QStringLiteral("user_id"), userId);
        printLine(QStringLiteral("✅ PDF 폴더 이동 완료: ") + pdfId + QStringLiteral(" -> ") +
                  folderId.value_or(QStringLiteral("루트")));
    } catch (...) {
        printWarning(QStringLiteral("❌ PDF 폴더 이동 실패: ") + errorText(std::current_exception()));
        throw AppException(QStringLiteral("PDF 폴더 이동 실패: ") + exceptionText(std::current_exception()));
    }
}

const Provider<std::shared_ptr<PdfVectorRepository>> pdfVectorRepositoryProvider{[](Ref &ref) {
    return std::make_shared<PdfVectorRepository>(*ref.watch(backendClientProvider),
                                                 ref.watch(embeddingServiceProvider));
}};

} // namespace hl
