/*
 * Takes a picked PDF from parsing to stored, searchable text and publishes each stage as state. A
 * first run and a retry share one path: the parse service answers, the text is taken from that
 * answer, then the file is uploaded and its text stored. Failures on this path end as an error
 * state and an empty result instead of an exception. Deleting and moving a stored PDF leave the
 * state alone and report through their bool. The running flag and the kept file decide whether a
 * run may start.
 */
#include "features/notes/view_models/pdf_view_model.h"

#include "backend/auth/user.h"
#include "backend/backend_client_provider.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/error/exception_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "base/state/ref.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/ai/services/document_service_endpoints.h"
#include "features/notes/repo/pdf_vector_repository.h"
#include "features/notes/services/pdf_utils.h"

#include <QCoroTimer>

#include <chrono>
#include <exception>

namespace hl {

using namespace std::chrono_literals;
using Status = PdfProcessingStatus;

namespace {

PdfProcessingState::Changes step(const QString &message, double progress)
{
    PdfProcessingState::Changes changes;
    changes.message = message;
    changes.progress = progress;
    return changes;
}

} // namespace

PdfViewModel::PdfViewModel(QString uploadId) : m_uploadId(std::move(uploadId))
{
}

PdfViewModel::~PdfViewModel() = default;

PdfProcessingState PdfViewModel::build()
{
    return PdfProcessingState{};
}

// Read on first use and then kept, so the upload, the store and the clean-up after a failure go
// through the same repository.
std::shared_ptr<PdfVectorRepository> PdfViewModel::repository()
{
    if (!m_repository)
        m_repository = ref().read(pdfVectorRepositoryProvider);
    return m_repository;
}

void PdfViewModel::resetState()
{
    setState(PdfProcessingState{});
}

void PdfViewModel::fail(const QString &errorMessage, const std::optional<QString> &message)
{
    PdfProcessingState::Changes changes;
    changes.errorMessage = errorMessage;
    changes.message = message;
    setState(state().copyWith(Status::error, changes));
}

// The file is set only by processPickedPdf(), so an error from a direct processPdfToVectorStore()
// call cannot be retried unless a file was picked before.
bool PdfViewModel::canRetry() const
{
    return m_file && !m_running && state().status == Status::error;
}

QCoro::Task<std::optional<QString>> PdfViewModel::processPickedPdf(PickedFile file)
{
    // Nothing suspends between this check and run() setting the flag, so a second call made while
    // the first one waits finds it set.
    if (m_running)
        co_return std::nullopt;
    // Kept before the run starts, so even a failure in its first step leaves a file for retry().
    m_file = file;
    co_return co_await run(std::move(file));
}

QCoro::Task<std::optional<QString>> PdfViewModel::retry()
{
    if (!canRetry())
        co_return std::nullopt;
    // The reset must follow the check above, because it replaces the error state that canRetry()
    // looks at.
    resetState();
    // Passes a copy; m_file stays filled for a further retry.
    co_return co_await run(*m_file);
}

QCoro::Task<std::optional<QString>> PdfViewModel::run(PickedFile file)
{
    // Held to the end of the coroutine, so the view model survives the waits below when nobody
    // watches its state.
    const auto guard = keepAlive();
    m_running = true;
    std::optional<QString> pdfId;
    try {
        backend::SupabaseClient *client = ref().read(backendClientProvider);
        if (!client)
            throw AppException(QStringLiteral("The backend client is gone."));
        const std::optional<QJsonObject> answer = co_await PdfUtils::callUpstageDocumentParse(
            *client, ref().read(documentServiceEndpointsProvider)->upstageBaseUrl(), file);
        if (!answer) {
            fail(QStringLiteral("PDF 분석에 실패했습니다."));
        } else if (const std::optional<QString> text = PdfUtils::extractTextFromAnalysisResult(*answer);
                   !text || text->isEmpty()) {
            fail(QStringLiteral("텍스트를 추출할 수 없습니다."));
        } else {
            // A failure in there has already set the error state and comes back as none, so
            // nothing is reported a second time here.
            pdfId = co_await processPdfToVectorStore(*text, file.name, file.path.value_or(QString()), file);
        }
    } catch (...) {
        fail(exceptionText(std::current_exception()));
    }
    // Reached after success and failure alike, since the catch above ends the exception. If the
    // flag stayed set, later picks and retries would be ignored.
    m_running = false;
    co_return pdfId;
}

QCoro::Task<std::optional<QString>> PdfViewModel::processPdfToVectorStore(QString text, QString fileName,
                                                                          QString filePath, PickedFile file)
{
    const auto guard = keepAlive();
    printLine(QStringLiteral("📄 PDF 처리 시작: ") + fileName + QStringLiteral(" (폴더: 루트)"));
    // Filled only once the upload has succeeded, so it also tells the failure path whether there
    // is a file to remove.
    std::optional<QString> storageUrl;
    // Carries the exception out of the catch block, because C++ does not allow co_await inside a
    // handler and the clean-up has to wait.
    std::exception_ptr failure;
    try {
        const std::optional<backend::User> user = co_await ref().container().future(authStateProvider);
        if (!user) {
            fail(QStringLiteral("로그인이 필요합니다"));
            co_return std::nullopt;
        }
        const QString userId = user->id();
        const std::shared_ptr<PdfVectorRepository> pdfs = repository();
        setState(state().copyWith(Status::uploading,
                                  step(QStringLiteral("Supabase Storage에 업로드 중..."), 0.1)));
        storageUrl = co_await pdfs->uploadPdfToStorage(fileName, file, userId);

        PdfProcessingState::Changes uploaded = step(QStringLiteral("파일 업로드 완료"), 0.2);
        uploaded.storageUrl = storageUrl;
        setState(state().copyWith(Status::uploading, uploaded));

        // The text arrived as an argument, so no extraction happens here. The three pauses, 1.1
        // seconds together, only keep each stage on show for a moment.
        co_await QCoro::sleepFor(300ms);
        setState(state().copyWith(Status::extracting, step(QStringLiteral("PDF 텍스트 추출 완료"), 0.4)));
        co_await QCoro::sleepFor(300ms);
        setState(state().copyWith(Status::embedding, step(QStringLiteral("AI 임베딩 생성 준비 중..."), 0.6)));
        co_await QCoro::sleepFor(500ms);
        setState(state().copyWith(Status::storing, step(QStringLiteral("Vector Store에 저장 중..."), 0.8)));
        printLine(QStringLiteral("📄 PDF 저장 중: ") + fileName);

        // Maps the chunk count onto the range 0.6 to 0.8: chunk 3 of 4 gives 0.6 + 0.2 * 0.75 =
        // 0.75.
        const auto onProgress = [this](int current, int total) {
            setState(
                state().copyWith(Status::embedding,
                                 step(QStringLiteral("AI 임베딩 생성 중... (%1/%2)").arg(current).arg(total),
                                      0.6 + 0.2 * double(current) / double(total))));
        };
        const QString pdfId =
            co_await pdfs->storePdfInVectorStore(text, fileName, filePath, onProgress, *storageUrl, userId);

        PdfProcessingState::Changes completed = step(QStringLiteral("처리 완료!"), 1.0);
        completed.pdfId = pdfId;
        setState(state().copyWith(Status::completed, completed));
        co_return pdfId;
    } catch (...) {
        failure = std::current_exception();
    }
    printWarning(QStringLiteral("❌ PDF 처리 실패: ") + errorText(failure));
    // The file was uploaded for this PDF alone: a failed store must not keep it, or the same name
    // could never be uploaded again.
    if (storageUrl) {
        // Has its own try, so that a failed removal is only logged and the first failure is still
        // the one reported.
        try {
            co_await repository()->removeStoredPdf(*storageUrl);
        } catch (...) {
            // Clean-up after the failure that fail() reports below.
            printWarning(QStringLiteral("⚠️ Storage 파일 삭제 실패: ") +
                         errorText(std::current_exception()));
        }
    }
    fail(exceptionText(failure), QStringLiteral("처리 실패"));
    co_return std::nullopt;
}

QCoro::Task<bool> PdfViewModel::deletePdf(QString pdfId)
{
    const auto guard = keepAlive();
    try {
        co_await repository()->deletePdf(std::move(pdfId));
        co_return true;
    } catch (...) {
        // false is turned into the page's own error by the caller.
        printWarning(QStringLiteral("❌ PDF 삭제 실패: ") + errorText(std::current_exception()));
    }
    // Reached only after a caught failure; success has already returned true.
    co_return false;
}

QCoro::Task<bool> PdfViewModel::movePdfToFolder(std::optional<QString> folderId, QString pdfId)
{
    const auto guard = keepAlive();
    try {
        // Waits for the sign-in state, since the user's id goes to the repository with the move.
        const std::optional<backend::User> user = co_await ref().container().future(authStateProvider);
        if (!user)
            co_return false;
        co_await repository()->movePdfToFolder(std::move(folderId), std::move(pdfId), user->id());
        co_return true;
    } catch (...) {
        // false is turned into the page's own error by the caller, which puts the PDF back.
        printWarning(QStringLiteral("❌ PDF 폴더 이동 실패: ") + errorText(std::current_exception()));
    }
    co_return false;
}

const NotifierProviderFamily<PdfViewModel, QString> pdfViewModelProvider;

} // namespace hl

#include "moc_pdf_view_model.cpp"
