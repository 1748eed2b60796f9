/*
 * Brings one stored PDF to a local file and publishes how that went. A download turns the row's
 * URL into an object path, fetches the bytes, writes them off the thread into the temporary folder
 * and sets a ready state with the path. Any step that fails throws, and the single catch turns it
 * into a failed state.
 */
#include "features/pdfviewer/view_models/pdf_viewer_view_model.h"

#include "backend/backend_client_provider.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "base/error/exception_text.h"
#include "base/io/file_work.h"
#include "base/log/console.h"
#include "base/state/ref.h"
#include "features/pdfviewer/models/pdf_object_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace hl {

namespace {

const QString pdfBucket = QStringLiteral("pdf-documents");

// The row's name as a plain file name: never a path, and "document.pdf" when it has none.
QString localFileName(const QJsonObject &row)
{
    // Only the part after the last slash is kept: "a/b.pdf" gives "b.pdf", while "a/" leaves
    // nothing and falls back. ".." would name the parent of the temporary folder.
    const QString name = QFileInfo(row.value(u"file_name").toString()).fileName();
    return name.isEmpty() || name == u"." || name == u".." ? QStringLiteral("document.pdf") : name;
}

} // namespace

PdfViewerViewModel::PdfViewerViewModel(QString pdfId) : m_pdfId(std::move(pdfId))
{
}

PdfViewerViewModel::~PdfViewerViewModel()
{
    // Removed explicitly rather than left to the member's destructor, so that the result can be
    // checked and logged.
    if (m_folder && !m_folder->remove())
        printWarning(QStringLiteral("임시 파일 삭제 실패: ") + m_folder->path());
}

PdfViewerState PdfViewerViewModel::build()
{
    return PdfViewerState{};
}

QCoro::Task<void> PdfViewerViewModel::downloadAndCachePdf(QJsonObject row)
{
    // Held until the coroutine ends, so it spans both co_awaits; members are still used after
    // them.
    const auto guard = keepAlive();
    // A repeated download goes back to loading and drops the earlier path or error.
    setState(PdfViewerState{});
    std::exception_ptr failure;
    try {
        const QString storageUrl = row.value(u"storage_url").toString();
        if (storageUrl.isEmpty())
            throw AppException(QStringLiteral("PDF Storage URL not found"));
        const std::optional<QString> path = pdfObjectPathOfUrl(storageUrl);
        if (!path)
            throw AppException(QStringLiteral("Failed to download PDF: not a stored PDF address"));
        backend::SupabaseClient *client = ref().read(backendClientProvider);
        if (!client)
            throw AppException(QStringLiteral("The backend client is gone."));
        const QByteArray bytes = co_await client->storage().from(pdfBucket).download(*path);

        // Made only once the bytes have arrived, so a failed first download leaves no folder
        // behind. Later downloads reuse it.
        if (!m_folder) {
            m_folder =
                std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/hearthloom-pdf-XXXXXX"));
            if (!m_folder->isValid())
                throw AppException(QStringLiteral("No temporary folder: ") + m_folder->errorString());
        }
        const QString localPath = m_folder->filePath(localFileName(row));
        QCoro::Task<FileWorkResult> saving = saveFileOffThread(localPath, bytes);
        const FileWorkResult saved = co_await std::move(saving);
        if (!saved.ok()) {
            // The path and the system's reason go to the log; the exception carries neither.
            qCWarning(logArea()).noquote() << QStringLiteral("Cannot save the downloaded PDF ") % localPath %
                                                  QStringLiteral(": ") % saved.errorString;
            throw AppException(QStringLiteral("PDF 파일을 저장할 수 없습니다"));
        }
        PdfViewerState ready;
        ready.loading = false;
        ready.localPath = localPath;
        setState(ready);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    PdfViewerState failed;
    failed.loading = false;
    failed.errorText = exceptionText(failure);
    setState(failed);
}

const NotifierProviderFamily<PdfViewerViewModel, QString> pdfViewerProvider{Disposal::AutoDispose};

} // namespace hl

#include "moc_pdf_viewer_view_model.cpp"
