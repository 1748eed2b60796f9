/*
 * Takes one picked file from raw bytes to a stored, listed document. processDocumentWithUpstage()
 * drives the steps: extractText() picks a parser by file extension, uploadFileToStorage() stores
 * the bytes under a fresh id, the vector store cuts the text into chunks, and insertFileRow()
 * records the outcome. The id from the upload ties the stored object, the chunks and the row
 * together, so the upload has to come before both. Helpers report trouble by throwing, and one
 * handler in the driver turns that into a second upload with an "error" row. The coroutines read
 * members after they resume, so the processor must outlive its running tasks.
 */
#include "features/ai/services/supabase_document_processor.h"

#include "backend/auth/auth_client.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/text/stable_text_hash.h"
#include "features/ai/services/document_file_types.h"
#include "features/ai/services/document_service_endpoints.h"
#include "features/ai/services/excel_parser_client.h"
#include "features/ai/services/function_api_key.h"
#include "features/ai/services/picked_file_content.h"
#include "features/ai/services/space_vector_store_service.h"
#include "features/ai/services/upstage_document_parse_client.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>

#include <exception>

namespace hl {

namespace {

void reportStatus(const SupabaseDocumentProcessor::StatusCallback &onStatus, const QString &status)
{
    // Calling an empty std::function throws, so this check lets callers pass no callback at all.
    if (onStatus)
        onStatus(status);
}

bool isLeftOut(const QString &category)
{
    // The comparison is exact and case-sensitive; an element with another category, or none, is
    // kept.
    return category == u"chart" || category == u"figure" || category == u"footer";
}

// The page as the answer gives it: a whole number without a fraction.
QString pageText(const QJsonValue &page)
{
    // toInteger() gives 0 for a number with a fraction, so 3.0 passes the test and prints "3",
    // while 2.5 compares with 0, fails and goes on to the variant text below.
    if (page.isDouble() && page.toDouble() == double(page.toInteger()))
        return QString::number(page.toInteger());
    // An element without a page yields an undefined value here, and its text is then marked
    // "(page: null)".
    if (page.isNull() || page.isUndefined())
        return QStringLiteral("null");
    return page.toVariant().toString();
}

} // namespace

// The client is kept as a plain pointer and not owned, so it must outlive the processor. The
// vector store may be null, but the endpoints may not: both parser calls dereference them
// unchecked.
SupabaseDocumentProcessor::SupabaseDocumentProcessor(
    backend::SupabaseClient &client, QString bucketName, QString storageId,
    std::shared_ptr<SpaceVectorStoreService> vectorStore,
    std::shared_ptr<const DocumentServiceEndpoints> endpoints)
    : m_client(&client)
    , m_bucketName(std::move(bucketName))
    , m_storageId(std::move(storageId))
    , m_vectorStore(std::move(vectorStore))
    , m_endpoints(std::move(endpoints))
{
}

QString SupabaseDocumentProcessor::getFileId(quint32 nameHash)
{
    // At 1700000000000 ms a name hash of 42 gives "1700000000000_42". The time part is what tells
    // apart repeated uploads of one name, including the recovery upload of the same file.
    return QString::number(QDateTime::currentMSecsSinceEpoch()) + u'_' + QString::number(nameHash);
}

bool SupabaseDocumentProcessor::isDocumentFile(const PickedFile &file)
{
    // Judged by the name alone; the bytes are not looked at.
    return DocumentFileTypes::isDocument(DocumentFileTypes::extensionOf(file.name));
}

bool SupabaseDocumentProcessor::isExcelFile(const PickedFile &file)
{
    return DocumentFileTypes::isExcel(DocumentFileTypes::extensionOf(file.name));
}

// Every path that returns has written a row first. A document without usable text is not an
// exception: it is uploaded once and gets its "error" row in the else branch, while a thrown
// failure goes through the recovery after the handler.
QCoro::Task<QString> SupabaseDocumentProcessor::processDocumentWithUpstage(PickedFile file,
                                                                           StatusCallback onStatus,
                                                                           QString spaceId)
{
    const QString name = file.name;
    try {
        // Extraction runs before the upload, so when it throws nothing is stored yet and the
        // recovery makes the only copy.
        const std::optional<QString> text = co_await extractText(file, onStatus);

        reportStatus(onStatus, QStringLiteral("Storage 업로드 중... - ") + name);
        // The file is passed as a copy, not moved, because the recovery may need it again.
        const QString fileId = co_await uploadFileToStorage(file);

        if (text && !text->isEmpty() && m_vectorStore) {
            reportStatus(onStatus, QStringLiteral("문서 임베딩 생성 중... - ") + name);
            // The callback holds its own copy of onStatus, so it relies on no reference to this
            // frame. The chunk count it returns belongs in the row, which is why the row is
            // written last.
            const int chunks = co_await m_vectorStore->processSpaceDocument(
                *text, fileId, name, spaceId, {}, [onStatus](const VectorProcessingProgress &progress) {
                    reportStatus(onStatus, progress.message);
                    printLine(QStringLiteral("✅ ") + progress.message);
                });
            co_await insertFileRow(fileId, spaceId, name, QStringLiteral("processed"), chunks);
        } else {
            co_await insertFileRow(fileId, spaceId, name, QStringLiteral("error"), 0);
        }
        // Returning here skips the recovery, which stands after the handler because C++ allows no
        // co_await inside a catch block.
        co_return fileId;
    } catch (...) {
        // The file row below is written as "error", which is how the user sees the failure.
        printWarning(QStringLiteral("문서 처리 오류: ") + errorText(std::current_exception()));
    }
    // The file is kept, under a new id, so the user sees it listed as failed rather than lost.
    const QString recoveredId = co_await uploadFileToStorage(file);
    co_await insertFileRow(recoveredId, spaceId, name, QStringLiteral("error"), 0);
    co_return recoveredId;
}

// An exception means the parser failed; an empty result means it answered but held no text. Both
// parameters are references, which a coroutine does not copy, so the caller must keep them alive
// until the task ends, as the driver does by awaiting it at once.
QCoro::Task<std::optional<QString>> SupabaseDocumentProcessor::extractText(const PickedFile &file,
                                                                           const StatusCallback &onStatus)
{
    // Workbooks are singled out first; whatever is left goes to document parsing, without asking
    // isDocumentFile().
    if (isExcelFile(file)) {
        reportStatus(onStatus, QStringLiteral("Excel 파일 텍스트 추출 중... - ") + file.name);
        co_return co_await _callExcelParserService(file);
    }
    reportStatus(onStatus, QStringLiteral("문서 텍스트 추출 중... - ") + file.name);
    const std::optional<QJsonObject> analysis = co_await _callUpstageDocumentParse(file);
    co_return analysis ? _extractTextFromAnalysisResult(*analysis) : std::nullopt;
}

// The strings are taken by value so that the coroutine frame owns them while the insert is
// pending.
QCoro::Task<void> SupabaseDocumentProcessor::insertFileRow(QString fileId, QString spaceId, QString fileName,
                                                           QString status, int chunksCount)
{
    const QString extension = DocumentFileTypes::extensionOf(fileName);
    const QJsonObject row{
        {QStringLiteral("file_id"), fileId},     {QStringLiteral("space_id"), spaceId},
        {QStringLiteral("file_name"), fileName}, {QStringLiteral("file_ext"), extension},
        {QStringLiteral("status"), status},      {QStringLiteral("chunks_count"), chunksCount},
    };
    co_await m_client->from(QStringLiteral("space_files")).insert(row);
}

QCoro::Task<QString> SupabaseDocumentProcessor::uploadFileToStorage(PickedFile file)
{
    const QString separator(38, u'/');
    try {
        printLine(separator);
        // Only the hash of the name enters the id, so spaces, slashes or Korean letters in it
        // never reach the storage path.
        const QString fileId = getFileId(stableTextHash(file.name));
        printLine(QStringLiteral("📂 파일 ID 생성: ") + fileId);
        QCoro::Task<std::optional<QByteArray>> reading = pickedFileContent(file);
        const std::optional<QByteArray> content = co_await std::move(reading);
        // Thrown inside the try, so this message too reaches the caller behind the upload prefix
        // added below.
        if (!content)
            throw AppException(QStringLiteral("파일 데이터를 찾을 수 없습니다"));
        // With storage id "s1" the object path is "s1/1700000000000_42".
        co_await m_client->storage().from(m_bucketName).upload(m_storageId + u'/' + fileId, *content);
        printLine(QStringLiteral("✅ 파일 업로드 성공: ") + fileId);
        printLine(separator);
        co_return fileId;
    } catch (...) {
        throw AppException(QStringLiteral("파일 업로드 실패: ") + errorText(std::current_exception()));
    }
}

QCoro::Task<std::optional<QJsonObject>> SupabaseDocumentProcessor::_callUpstageDocumentParse(PickedFile file)
{
    try {
        const std::optional<QString> apiKey = co_await _getUpstageApiKey();
        // A missing key becomes an exception here; passed on as an empty result it would look like
        // a document without text.
        if (!apiKey)
            throw AppException(QStringLiteral("Upstage API key not available"));
        const UpstageDocumentParseClient client(m_endpoints->upstageBaseUrl());
        co_return co_await client.parse(std::move(file), *apiKey);
    } catch (...) {
        printWarning(QStringLiteral("Upstage API 호출 중 오류: ") + errorText(std::current_exception()));
        // A bare throw keeps the original exception type and message for the driver's handler.
        throw;
    }
}

// An element on page 2 with the markdown "  Hello " becomes "(page: 2) Hello", and a blank line
// separates it from the next. The page marks are part of the text that is embedded. A result of
// nothing leads to an "error" row.
std::optional<QString> SupabaseDocumentProcessor::_extractTextFromAnalysisResult(const QJsonObject &result)
{
    if (!result.contains(u"elements"))
        return std::nullopt;
    QStringList pieces;
    for (const QJsonValue &element : result.value(u"elements").toArray()) {
        // Indexing a value that is not an object gives an undefined one, so a malformed element
        // ends up here without "content" and is skipped.
        if (isLeftOut(element[u"category"].toString()) || !element.toObject().contains(u"content"))
            continue;
        const QJsonValue content = element[u"content"];
        // Markdown is preferred; the plain text serves only when the markdown is missing or blank.
        QString piece = content[u"markdown"].toString().trimmed();
        if (piece.isEmpty())
            piece = content[u"text"].toString().trimmed();
        // Without this check a blank element would still add its page mark, and a document of
        // blanks would count as having text.
        if (piece.isEmpty())
            continue;
        pieces.append(QStringLiteral("(page: ") + pageText(element[u"page"]) + QStringLiteral(") ") + piece);
    }
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.join(QStringLiteral("\n\n"));
}

QCoro::Task<std::optional<QString>> SupabaseDocumentProcessor::_callExcelParserService(PickedFile file)
{
    try {
        const ExcelParserClient client(m_endpoints->excelParserBaseUrl());
        // This parser is called with the access token of the auth client, whereas document parsing
        // needs a key fetched separately.
        co_return co_await client.extractText(std::move(file), m_client->auth().accessToken());
    } catch (...) {
        printWarning(QStringLiteral("Excel Parser API 호출 중 오류: ") + errorText(std::current_exception()));
        throw;
    }
}

QCoro::Task<std::optional<QString>> SupabaseDocumentProcessor::_getUpstageApiKey()
{
    co_return co_await fetchFunctionApiKey(*m_client, QStringLiteral("get-upstage-key"),
                                           QStringLiteral("Upstage"));
}

} // namespace hl
