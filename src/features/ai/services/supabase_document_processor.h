#pragma once

#include "features/ai/models/picked_file.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

class DocumentServiceEndpoints;
class SpaceVectorStoreService;

// Turns a file picked for a knowledge space into stored, searchable material: extracts its text
// (the document-parse API, or the spreadsheet parser for workbooks), uploads the file into the
// space's storage folder, stores the text as embedded chunks and records the file in `space_files`.
class SupabaseDocumentProcessor
{
public:
    using StatusCallback = std::function<void(const QString &)>;

    // Without a vector store the processor only uploads; every processed document then gets an
    // "error" row.
    SupabaseDocumentProcessor(backend::SupabaseClient &client, QString bucketName, QString storageId,
                              std::shared_ptr<SpaceVectorStoreService> vectorStore,
                              std::shared_ptr<const DocumentServiceEndpoints> endpoints);

    // Gives the id the file is stored under. A failure after the first upload stores the file once
    // more under a new id with an "error" row and gives that id; only a failure of that recovery throws.
    QCoro::Task<QString> processDocumentWithUpstage(PickedFile file, StatusCallback onStatus,
                                                    QString spaceId);

    // Stores the file under "<storage id>/<new file id>" without overwriting; throws
    // "파일 업로드 실패: ..." on any failure. Writes no row.
    QCoro::Task<QString> uploadFileToStorage(PickedFile file);

    // "<milliseconds since the epoch>_<hash>".
    static QString getFileId(quint32 nameHash);
    static bool isDocumentFile(const PickedFile &file);
    static bool isExcelFile(const PickedFile &file);

    // The decoded document-parse answer; throws (after printing) when the key is missing or the call fails.
    QCoro::Task<std::optional<QJsonObject>> _callUpstageDocumentParse(PickedFile file);
    // The elements' texts with their pages, figures, charts and footers left out; none without any.
    static std::optional<QString> _extractTextFromAnalysisResult(const QJsonObject &result);
    // Throws (after printing) when the parser refuses or cannot be reached.
    QCoro::Task<std::optional<QString>> _callExcelParserService(PickedFile file);
    // Fetched from the backend at every use and never kept; a failure prints a line and gives none.
    QCoro::Task<std::optional<QString>> _getUpstageApiKey();

private:
    QCoro::Task<std::optional<QString>> extractText(const PickedFile &file, const StatusCallback &onStatus);
    QCoro::Task<void> insertFileRow(QString fileId, QString spaceId, QString fileName, QString status,
                                    int chunksCount);

    backend::SupabaseClient *m_client;
    QString m_bucketName;
    QString m_storageId;
    std::shared_ptr<SpaceVectorStoreService> m_vectorStore;
    std::shared_ptr<const DocumentServiceEndpoints> m_endpoints;
};

} // namespace hl
