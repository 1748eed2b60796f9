#pragma once

#include "base/state/provider.h"
#include "features/ai/models/picked_file.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

class EmbeddingService;

// The user's PDF library in the backend: the file in the "pdf-documents" bucket, one `pdf_documents`
// row per PDF and one `pdf_vectors` row per embedded text chunk. Every operation throws AppException
// on failure, its message naming the operation and ending with the cause's text ("Exception: ...").
class PdfVectorRepository
{
public:
    using ProgressCallback = std::function<void(int current, int total)>;

    PdfVectorRepository(backend::SupabaseClient &client, std::shared_ptr<EmbeddingService> embeddingService);

    // Stores the file's bytes (or the file at its path) under pdfObjectPath() without overwriting, and
    // gives the object's public URL. Fails with "파일 업로드 실패: ...".
    QCoro::Task<QString> uploadPdfToStorage(QString fileName, PickedFile file, QString userId);

    // Writes the document row ("processing"), embeds the text's chunks one at a time (calling
    // onProgress(i, n) before chunk i of n), inserts all chunk rows at once and marks the row
    // "completed". Gives the new PDF id. On failure the row is marked "error" with the failure's text,
    // no chunk row is left, and the caught failure is thrown on.
    QCoro::Task<QString> storePdfInVectorStore(QString text, QString fileName, QString filePath,
                                               ProgressCallback onProgress, QString storageUrl,
                                               QString userId);

    // Removes the object behind a public URL this repository gave; for undoing an upload whose store
    // failed. Throws when the URL names no object of the bucket.
    QCoro::Task<void> removeStoredPdf(QString storageUrl);

    // At most 5 chunks of the one PDF that are at least 0.1 similar to the question, best first; none
    // for a PDF of another user. Fails with "PDF 검색 실패: ...".
    QCoro::Task<QList<QJsonObject>> searchSimilarContent(QString pdfId, QString query);

    // The user's `pdf_documents` rows, newest first. Fails with "PDF 목록 조회 실패: ...".
    QCoro::Task<QList<QJsonObject>> getUserPdfs(QString userId);

    // Removes the stored file (best effort), the chunk rows and the document row of one of the
    // signed-in user's PDFs. Fails with "PDF 삭제 실패: ...".
    QCoro::Task<void> deletePdf(QString pdfId);

    // Moves the user's PDF into a folder, or to the root with none. A PDF of another user is left
    // alone. Fails with "PDF 폴더 이동 실패: ...".
    QCoro::Task<void> movePdfToFolder(std::optional<QString> folderId, QString pdfId, QString userId);

    // "pdf_<ms since the epoch>_<hash of the name>".
    static QString makePdfId(const QString &fileName);

private:
    QCoro::Task<void> markFailed(QString pdfId, QString errorMessage);

    backend::SupabaseClient *m_client;
    std::shared_ptr<EmbeddingService> m_embeddingService;
};

// The one PdfVectorRepository, over the container's backend client and embedding service.
extern const Provider<std::shared_ptr<PdfVectorRepository>> pdfVectorRepositoryProvider;

} // namespace hl
