/*
 * Creates a space and fills it with the picked files, videos and notes. The run first inserts a
 * private placeholder row, stores each item under that row's id, and only then writes the real
 * title, visibility and members. A failing item is usually recorded and the next one goes on; the
 * run fails as a whole when no item succeeded or when something outside the items breaks. A stop
 * is a flag read between steps, which unwinds the coroutines with Stopped. Progress reaches
 * listeners through changed(), the end through finished().
 */
#include "features/spaces/view_models/space_creation_run.h"

#include "backend/auth/auth_client.h"
#include "backend/backend_client_provider.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/error/notice.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/ai/services/document_service_endpoints.h"
#include "features/ai/services/space_vector_store_service.h"
#include "features/ai/services/supabase_document_processor.h"
#include "features/spaces/services/note_content_text.h"
#include "features/spaces/services/space_content_processor.h"
#include "features/spaces/services/transcript_service_endpoint.h"
#include "features/spaces/services/youtube_links.h"
#include "features/spaces/services/youtube_transcript_client.h"
#include "features/spaces/view_models/spaces_view_model.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>

#include <utility>

namespace hl {

namespace {

const QString creationFilesTable = QStringLiteral("space_files");
const QString spacesTable = QStringLiteral("spaces");

// Suffix for the ids of stored videos and notes, so that the same one added again at a later
// moment gets an id of its own.
QString milliseconds()
{
    return QString::number(QDateTime::currentMSecsSinceEpoch());
}

// Text after the last "." of the name, case kept; the whole name when it has none.
QString extensionOf(const QString &fileName)
{
    // Only the last dot counts: "a.tar.gz" gives "gz", and "report." gives an empty text.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.mid(dot + 1);
}

// Bytes held in memory win over the path; a file with neither counts as 0.
qint64 sizeOf(const PickedFile &file)
{
    if (file.bytes)
        return file.bytes->size();
    return file.path ? QFileInfo(*file.path).size() : 0;
}

// Describes the file without its content: bytes held in memory add only their size, and "path" is
// left out when there is none.
QJsonObject fileJson(const PickedFile &file)
{
    QJsonObject json{{QStringLiteral("name"), file.name}, {QStringLiteral("size"), sizeOf(file)}};
    if (file.path)
        json.insert(QStringLiteral("path"), *file.path);
    return json;
}

// The keys here are those of the result map; the database row spells its column "storage_id".
QJsonObject spaceInfoJson(const SpaceInfo &info)
{
    return {{QStringLiteral("title"), info.title},
            {QStringLiteral("description"), info.description},
            {QStringLiteral("storageId"), info.storageId},
            {QStringLiteral("visibility"), info.visibility},
            {QStringLiteral("category"), info.category},
            {QStringLiteral("memberIds"), QJsonArray::fromStringList(info.memberIds)}};
}

} // namespace

// Thrown at a step boundary once the run was asked to stop; never leaves the run.
class SpaceCreationRun::Stopped
{
};

const TranscriptRequestOptions SpaceCreationRun::transcriptOptions{};
// These texts stand in for the underlying error, which is printed to the log where the failure is
// caught.
const QString SpaceCreationRun::runFailedText =
    QStringLiteral("처리 실패: 콘텐츠를 올리지 못했습니다. 다시 시도해 주세요.");
const QString SpaceCreationRun::fileFailedText =
    QStringLiteral("파일을 올리지 못했습니다. 다시 시도해 주세요.");
const QString SpaceCreationRun::videoFetchFailedText =
    QStringLiteral("영상을 가져오지 못했습니다. 자막이 있는 공개 영상인지 확인해 주세요.");
const QString SpaceCreationRun::videoStoreFailedText =
    QStringLiteral("영상의 자막을 저장하지 못했습니다. 다시 시도해 주세요.");
const QString SpaceCreationRun::noteFailedText =
    QStringLiteral("노트를 처리하지 못했습니다. 다시 시도해 주세요.");

// Members are initialised in the order the class declares them. m_spaceInfo must come before
// _storageId, which reads it because the parameter has been moved from, and m_client and
// _storageId must come before _documentProcessor, which uses both. The transcript service's
// address is read once here, so a later change of the endpoint does not reach this run.
SpaceCreationRun::SpaceCreationRun(ProviderContainer &providers, SpaceInfo spaceInfo)
    : m_providers(&providers)
    , m_spaceInfo(std::move(spaceInfo))
    , _storageId(m_spaceInfo.storageId)
    , m_client(providers.read(backendClientProvider))
    , m_contentProcessor(providers.read(spaceContentProcessorProvider))
    , _documentProcessor(std::make_unique<SupabaseDocumentProcessor>(
          *m_client, QStringLiteral("space_files"), _storageId,
          providers.read(spaceVectorStoreServiceProvider), providers.read(documentServiceEndpointsProvider)))
    , m_transcripts(
          std::make_shared<YouTubeTranscriptClient>(providers.read(transcriptServiceEndpointProvider)->url()))
{
}

SpaceCreationRun::~SpaceCreationRun() = default;

// Affects the requests that start afterwards; one already waiting holds its own reference to the
// previous client.
void SpaceCreationRun::setTranscriptClient(std::shared_ptr<YouTubeTranscriptClient> client)
{
    m_transcripts = std::move(client);
}

// Static, with the run passed as a shared pointer: the coroutine frame keeps the run alive until
// the work ends, even if the caller drops its own pointer. The inner coroutines and progress
// callbacks use a plain `this` and depend on that. finished() is emitted on success, on a stop and
// on an exception alike, before the caller gets the outcome.
QCoro::Task<std::optional<QJsonObject>> SpaceCreationRun::start(std::shared_ptr<SpaceCreationRun> run,
                                                                Content content)
{
    std::optional<QJsonObject> result;
    try {
        result = co_await run->_uploadAndProcessContent(std::move(content));
    } catch (...) {
        Q_EMIT run->finished();
        throw;
    }
    Q_EMIT run->finished();
    co_return result;
}

// Cancels nothing by itself: a request under way runs to its end, and the next throwIfStopped()
// ends the run. start() does not clear the flag, so a stopped run cannot be used for another try.
void SpaceCreationRun::stop()
{
    m_stopped = true;
}

// Belongs after an await and before the next write, since the stop may have come while the
// coroutine was suspended.
void SpaceCreationRun::throwIfStopped() const
{
    // The client and the processors below belong to the container: without it, the run writes nothing.
    if (m_stopped || !m_providers)
        throw Stopped();
}

// The checked way to the container: each use is also a stopping point, so code that must still
// work after a stop cannot go through it.
ProviderContainer &SpaceCreationRun::providers() const
{
    throwIfStopped();
    return *m_providers;
}

// Changes the text alone and leaves the progress value where it was; setProgress() sets both with
// a single changed().
void SpaceCreationRun::setStatus(const QString &status)
{
    _uploadStatus = status;
    Q_EMIT changed();
}

void SpaceCreationRun::setProgress(const QString &status, double progress)
{
    _uploadStatus = status;
    _uploadProgress = progress;
    Q_EMIT changed();
}

// Must be called at most once per item: the run compares the number of failures with the number of
// items to tell whether anything was stored.
void SpaceCreationRun::fail(const QString &item, const QString &reason)
{
    m_failures.append({item, reason});
    Q_EMIT changed();
}

QCoro::Task<std::optional<QJsonObject>> SpaceCreationRun::_uploadAndProcessContent(Content content)
{
    // Without content no space is created and no state changes; the caller gets none, the same
    // answer as for a stopped run.
    if (content.files.isEmpty() && content.youtubeUrls.isEmpty() && content.notes.isEmpty())
        co_return std::nullopt;
    // A run that failed as a whole may be started again with the same content.
    m_failures.clear();
    m_completionError.clear();
    _extractedTranscripts.clear();
    _tempSpaceId.reset();
    _isUploading = true;
    setProgress(QStringLiteral("업로드 준비 중..."), 0.0);
    // Until the placeholder row exists no item can be stored, so each failure here, a missing
    // login included, ends the run with the general notice and carries the original exception
    // along.
    try {
        const std::optional<backend::User> user = currentUser(*m_providers);
        if (!user)
            throw AppException(QStringLiteral("로그인이 필요합니다."));
        // The row starts private and with placeholder texts; _handleCompletedUpload() writes the
        // chosen title, description, visibility and category. It finds the row by the storage id
        // set here.
        const QJsonObject row{{QStringLiteral("title"), QStringLiteral("임시 공간")},
                              {QStringLiteral("description"), QStringLiteral("콘텐츠 처리 중...")},
                              {QStringLiteral("storage_id"), _storageId},
                              {QStringLiteral("owner_id"), user->id()},
                              {QStringLiteral("visibility"), QStringLiteral("private")}};
        const QJsonObject created =
            co_await m_client->from(spacesTable).insert(row).select(QStringLiteral("id")).single().execute();
        _tempSpaceId = created.value(u"id").toString();
        printLine(QStringLiteral("임시 공간 생성됨: ") + *_tempSpaceId);
    } catch (...) {
        printWarning(QStringLiteral("Error message: 처리 실패: ") + errorText(std::current_exception()));
        _isUploading = false;
        setStatus(QString());
        throw NoticedFailure(Notice::failure(runFailedText), std::current_exception());
    }

    try {
        // A stop during the insert is raised here and not in the block above, whose catch-all
        // would report it as a failed run.
        throwIfStopped();
        const int total = int(content.files.size() + content.youtubeUrls.size() + content.notes.size());
        int done = 0;
        QStringList fileIds;
        for (const PickedFile &file : std::as_const(content.files)) {
            // Items fill the first 80% of the bar, counted before the item is done. With two
            // files, one video and one note (total 4), the video starts at 2 / 4 * 0.8 = 0.4 and
            // the notes at 3 / 4 * 0.8 = 0.6.
            setProgress(
                QStringLiteral("파일 처리 중... (%1/%2) - %3").arg(done + 1).arg(total).arg(file.name),
                double(done) / total * 0.8);
            // No id means that processFile() has already recorded the failure. A document whose
            // text could not be processed gives an id as well as a failure, so it can appear in
            // both lists of the result.
            if (const std::optional<QString> id = co_await processFile(file))
                fileIds.append(*id);
            ++done;
            throwIfStopped();
        }
        for (const QString &url : std::as_const(content.youtubeUrls)) {
            setProgress(QStringLiteral("YouTube 자막 처리 중... (%1/%2)").arg(done + 1).arg(total),
                        double(done) / total * 0.8);
            printLine(QStringLiteral("🎬 YouTube 자막 추출 시작: ") + url);
            co_await processYouTubeUrl(url);
            ++done;
            throwIfStopped();
        }
        if (!content.notes.isEmpty()) {
            setProgress(QStringLiteral("노트 처리 중..."), double(done) / total * 0.8);
            co_await _processSelectedNotes(content.notes);
            done += int(content.notes.size());
        }
        // Each item adds at most one failure, so equal numbers mean that none succeeded. The total
        // is at least 1 because empty content returned earlier, which also makes first() below
        // valid. One success is enough to keep the space: 2 failures out of 3 go on to the update.
        if (m_failures.size() == total) {
            // Nothing could be stored: the creation failed, and a space without content must not
            // stay behind looking like a good one. The content stays in the dialog for another try.
            co_await removeTempSpace();
            const SpaceCreationFailure &first = m_failures.first();
            throw NoticedFailure(Notice::failure(QStringLiteral("처리 실패: ") + first.item +
                                                 QStringLiteral(": ") + first.reason),
                                 nullptr);
        }
        setProgress(QStringLiteral("공간 정보 업데이트 중..."), 0.9);
        co_await _handleCompletedUpload();
        _isUploading = false;
        _uploadProgress = 1.0;
        // Replaces the text left by _handleCompletedUpload(). An error while finishing the space
        // outranks failed items; with 5 items of which 2 failed, the text ends in "(2/5개 실패)". The
        // result is returned in all three cases, because the content is already stored.
        if (!m_completionError.isEmpty())
            setStatus(QStringLiteral("오류 발생: ") + m_completionError);
        else if (!m_failures.isEmpty())
            setStatus(QStringLiteral("일부 콘텐츠를 처리하지 못했습니다 (%1/%2개 실패)")
                          .arg(m_failures.size())
                          .arg(total));
        else
            setStatus(QStringLiteral("모든 콘텐츠 처리 완료!"));
        co_return resultMap(content, fileIds);
    } catch (const Stopped &) {
        // A stop is no error: the caller gets none and no notice. _tempSpaceId is kept, so
        // removeTempSpace() can still delete the half-filled space.
        printLine(QStringLiteral("업로드 중단됨: ") + _tempSpaceId.value_or(QString()));
        _isUploading = false;
        Q_EMIT changed();
        co_return std::nullopt;
    } catch (const NoticedFailure &failure) {
        // No item was stored; each logged its own failure.
        printWarning(QStringLiteral("Error message: ") + failure.notice().text);
        _isUploading = false;
        setStatus(QString());
        // Rethrown as it is, because it already carries the text for the user; the catch-all below
        // would replace that with the general one.
        throw;
    } catch (...) {
        // Items handle their own failures; whatever else breaks the run leaves it idle and is shown.
        printWarning(QStringLiteral("Error message: 처리 실패: ") + errorText(std::current_exception()));
        _isUploading = false;
        setStatus(QString());
        throw NoticedFailure(Notice::failure(runFailedText), std::current_exception());
    }
}

// Deletes the placeholder space if there is one. It tests m_providers directly instead of calling
// providers(), which throws after a stop, just when this clean-up is needed. Failures are printed
// and not passed on, so they cannot hide the reason the run ended.
QCoro::Task<void> SpaceCreationRun::removeTempSpace()
{
    if (!_tempSpaceId)
        co_return;
    if (!m_providers)
        co_return;
    // The id is taken out before the await, so a second call during the deletion finds nothing and
    // does not delete again.
    const QString spaceId = *std::exchange(_tempSpaceId, std::nullopt);
    printLine(QStringLiteral("불완전한 업로드로 인한 공간 삭제: ") + spaceId);
    try {
        co_await m_providers->notifier(spacesProvider)->deleteSpace(spaceId);
    } catch (...) {
        // Clean-up after a run the user stopped or that failed and says so; a half-made space stays listed.
        printWarning(QStringLiteral("정리 중 오류 발생: ") + errorText(std::current_exception()));
    }
}

// Stores one file and gives its id, or records a failure and gives none; only Stopped leaves it as
// an exception. The reference must stay valid across the awaits, which holds because the caller's
// frame owns the content.
QCoro::Task<std::optional<QString>> SpaceCreationRun::processFile(const PickedFile &file)
{
    try {
        if (SupabaseDocumentProcessor::isDocumentFile(file)) {
            const QString id = co_await _documentProcessor->processDocumentWithUpstage(
                file, [this](const QString &status) { setStatus(status); }, *_tempSpaceId);
            throwIfStopped();
            // A document whose text could not be read is still stored, with an "error" row.
            const QJsonArray rows = co_await m_client->from(creationFilesTable)
                                        .select(QStringLiteral("status"))
                                        .eq(QStringLiteral("file_id"), id)
                                        .execute();
            // A missing row leaves the status empty and goes through the same comparison as a
            // stored one. The id is returned even when the comparison fails, since the file itself
            // was uploaded.
            const QString status = rows.isEmpty() ? QString() : rows.at(0)[u"status"].toString();
            if (status != SpaceContentProcessor::processedStatus)
                fail(file.name, QStringLiteral("문서의 텍스트를 처리하지 못했습니다"));
            co_return id;
        }
        // Other files are stored without text: the row is inserted as pending and then closed as
        // processed with no chunks. A stop between the two leaves the row as insertPending() wrote
        // it.
        const QString id = co_await _documentProcessor->uploadFileToStorage(file);
        throwIfStopped();
        SpaceContentProcessor::Item item{.spaceId = *_tempSpaceId,
                                         .fileId = id,
                                         .fileName = file.name,
                                         .fileExt = extensionOf(file.name),
                                         .title = std::nullopt,
                                         .author = std::nullopt,
                                         .url = std::nullopt,
                                         .text = {},
                                         .metadata = {}};
        co_await m_contentProcessor->insertPending(item);
        throwIfStopped();
        co_await m_contentProcessor->finishWithoutChunks(id, SpaceContentProcessor::processedStatus);
        co_return id;
    } catch (const Stopped &) {
        // Has to come before the catch-all, which would otherwise count the stop as a failure of
        // this file and let the run continue.
        throw;
    } catch (...) {
        const QString error = errorText(std::current_exception());
        printWarning(QStringLiteral("파일 처리 오류 (%1): %2").arg(file.name, error));
        fail(file.name, fileFailedText);
    }
    co_return std::nullopt;
}

// Handles one video in two stages, fetching and storing, each with its own text for the user. Both
// stages catch their errors here so that the next video still gets its turn; only a stop passes
// through.
QCoro::Task<void> SpaceCreationRun::processYouTubeUrl(const QString &url)
{
    // A rejected address is recorded without asking the service.
    if (url.isEmpty() || !youtube_links::isValidYouTubeUrl(url)) {
        printWarning(QStringLiteral("❌ 자막 추출 실패: ") + url);
        fail(url, QStringLiteral("YouTube 동영상 주소가 아닙니다"));
        co_return;
    }
    YouTubeTranscriptResponse response;
    try {
        response = co_await _extractYouTubeTranscript(url);
    } catch (...) {
        const QString error = errorText(std::current_exception());
        printWarning(QStringLiteral("❌ YouTube 자막 추출 오류: ") + error);
        printWarning(QStringLiteral("❌ 자막 추출 실패: ") + url);
        fail(url, videoFetchFailedText);
        co_return;
    }
    // The request may have taken long: a run stopped meanwhile writes nothing for it.
    throwIfStopped();
    printLine(QStringLiteral("   비디오 ID: ") + response.videoId);
    printLine(QStringLiteral("   언어: ") + response.language);
    printLine(QString(50, QLatin1Char('=')));
    try {
        // The order matters: the transcript joins the list only once it is stored, so the result
        // map names no video whose storing failed.
        co_await _processYouTubeTranscript(response);
        _extractedTranscripts.append(response);
    } catch (...) {
        const QString error = errorText(std::current_exception());
        printWarning(QStringLiteral("❌ YouTube 자막 처리 오류 (%1): %2").arg(url, error));
        fail(url, videoStoreFailedText);
    }
}

QCoro::Task<YouTubeTranscriptResponse> SpaceCreationRun::_extractYouTubeTranscript(QString url)
{
    // The local copy of the pointer keeps the client alive during the request, even if
    // setTranscriptClient() replaces the member meanwhile. The access token is read anew for each
    // video, so a long run uses the one current at that moment.
    const std::shared_ptr<YouTubeTranscriptClient> client = m_transcripts;
    const YouTubeTranscriptResponse response =
        co_await client->fetchChunked(url, transcriptOptions, m_client->auth().accessToken());
    printLine(QStringLiteral("✅ YouTube 자막 추출 성공: ") + response.videoId);
    co_return response;
}

// Stores one transcript as a text item of the space. Failures are logged and thrown on, for
// processYouTubeUrl() to record against the address the user entered.
QCoro::Task<void> SpaceCreationRun::_processYouTubeTranscript(YouTubeTranscriptResponse response)
{
    try {
        // This id serves as a check of the address and as the fallback title, such as
        // "YouTube_abcdefghijk". The file id and the metadata use the id given by the service.
        const std::optional<QString> videoId = youtube_links::videoIdOf(response.originalUrl);
        if (!videoId)
            throw AppException(QStringLiteral("Invalid YouTube URL: ") + response.originalUrl);
        QString title = QStringLiteral("YouTube_") + *videoId;
        QString author = QStringLiteral("Unknown");
        // The transcript service looks the video up while it fetches the captions.
        if (!response.title.isEmpty()) {
            title = response.title;
            author = response.author.isEmpty() ? author : response.author;
            printLine(QStringLiteral("✅ YouTube 비디오 정보 가져오기 성공:"));
            printLine(QStringLiteral("   제목: ") + title);
            printLine(QStringLiteral("   작성자: ") + author);
            printLine(QStringLiteral("   URL: ") + response.originalUrl);
        } else {
            printWarning(QStringLiteral(
                "⚠️ YouTube 비디오 정보 가져오기 실패: 제목을 받지 못했습니다"));
            printLine(QStringLiteral("   기본값 사용: %1 by %2").arg(title, author));
        }
        // Each chunk keeps its time range in the text: 65 to 110 seconds with the text "hi"
        // becomes "[01:05 - 01:50] hi", with a blank line between chunks. The three values go into
        // one arg() call, so a "%1" inside a caption is not taken for a placeholder.
        QStringList pieces;
        for (const YouTubeTranscriptChunk &chunk : std::as_const(response.chunks))
            pieces.append(QStringLiteral("[%1 - %2] %3")
                              .arg(youtube_links::formatDuration(chunk.startTime),
                                   youtube_links::formatDuration(chunk.endTime), chunk.text));
        const QString fileId =
            QStringLiteral("youtube_") + response.videoId + QLatin1Char('_') + milliseconds();
        const QJsonObject metadata{{QStringLiteral("video_id"), response.videoId},
                                   {QStringLiteral("title"), title},
                                   {QStringLiteral("author"), author},
                                   {QStringLiteral("original_url"), response.originalUrl},
                                   {QStringLiteral("language"), response.language},
                                   {QStringLiteral("total_duration"), response.totalDuration},
                                   {QStringLiteral("content_type"), QStringLiteral("youtube_transcript")},
                                   {QStringLiteral("source_type"), QStringLiteral("youtube")}};
        printLine(QStringLiteral("📊 YouTube 메타데이터 생성 완료:"));
        printLine(
            QStringLiteral("   Video ID: %1, 제목: %2, 작성자: %3").arg(response.videoId, title, author));
        printLine(QStringLiteral("   Duration: %1초").arg(response.totalDuration));
        SpaceContentProcessor::Item item{.spaceId = *_tempSpaceId,
                                         .fileId = fileId,
                                         .fileName = title,
                                         .fileExt = QStringLiteral("txt"),
                                         .title = title,
                                         .author = author,
                                         .url = response.originalUrl,
                                         .text = pieces.join(QStringLiteral("\n\n")),
                                         .metadata = metadata};
        const SpaceContentProcessor::Outcome outcome =
            co_await m_contentProcessor->process(item, [this](const VectorProcessingProgress &progress) {
                _progressDetail = progress.message;
                printLine(QStringLiteral("✅ ") + _progressDetail);
                Q_EMIT changed();
            });
        // process() reports this failure as a value; it is turned into an exception so that the
        // caller has one path for all storing errors.
        if (!outcome.succeeded())
            throw AppException(outcome.error);
        printLine(QStringLiteral("✅ YouTube 자막 벡터 처리 완료: %1 (%2, %3)").arg(fileId, title, author));
    } catch (...) {
        printWarning(QStringLiteral("❌ YouTube 자막 벡터 처리 오류: ") + errorText(std::current_exception()));
        throw;
    }
}

// Stores the notes one after another. The list is taken by value, so the `note` reference stays
// valid across the awaits. Only the status text moves here, while the bar stays where the caller
// set it.
QCoro::Task<void> SpaceCreationRun::_processSelectedNotes(QList<NoteModel> notes)
{
    for (int i = 0; i < notes.size(); ++i) {
        const NoteModel &note = notes.at(i);
        setStatus(
            QStringLiteral("노트 처리 중... (%1/%2) - %3").arg(i + 1).arg(notes.size()).arg(note.title));
        // A note without an id is still processed; its file id then has nothing between the two
        // underscores, as in "note__1700000000000".
        const QString noteId = note.id.value_or(QString());
        const QJsonObject metadata{{QStringLiteral("note_id"), noteId},
                                   {QStringLiteral("title"), note.title},
                                   {QStringLiteral("creator_id"), note.creatorId},
                                   {QStringLiteral("created_at"), note.createdAt.toString(Qt::ISODateWithMs)},
                                   {QStringLiteral("content_type"), QStringLiteral("note")},
                                   {QStringLiteral("source_type"), QStringLiteral("internal_note")},
                                   {QStringLiteral("is_shared"), note.isShared},
                                   {QStringLiteral("likes_count"), note.likesCount}};
        SpaceContentProcessor::Item item{.spaceId = *_tempSpaceId,
                                         .fileId = QStringLiteral("note_") + noteId + QLatin1Char('_') +
                                                   milliseconds(),
                                         .fileName = note.title,
                                         .fileExt = QStringLiteral("note"),
                                         .title = note.title,
                                         .author = QStringLiteral("Note Author"),
                                         .url = std::nullopt,
                                         .text = noteContentText(note.content),
                                         .metadata = metadata};
        printLine(QStringLiteral("📝 노트 메타데이터 생성 완료: %1, %2, %3")
                      .arg(noteId, note.title, note.creatorId));
        const SpaceContentProcessor::Outcome outcome =
            co_await m_contentProcessor->process(item, [this](const VectorProcessingProgress &progress) {
                _progressDetail = progress.message;
                printLine(QStringLiteral("✅ ") + _progressDetail);
                Q_EMIT changed();
            });
        // A failed outcome is recorded and the loop goes on. An exception thrown by process() is
        // not caught here and ends the whole run.
        if (outcome.succeeded()) {
            printLine(QStringLiteral("✅ 노트 벡터 처리 완료: ") + note.title);
        } else {
            printWarning(QStringLiteral("❌ 노트 처리 오류 (%1): %2").arg(note.title, outcome.error));
            fail(note.title, noteFailedText);
        }
        // Also runs after the last note, so a stop during it keeps the real title and members from
        // being written.
        throwIfStopped();
    }
}

// Turns the placeholder into the chosen space and adds its members. Errors other than a stop are
// kept in m_completionError instead of being thrown, because the content is stored by now and the
// run still has a result to return.
QCoro::Task<void> SpaceCreationRun::_handleCompletedUpload()
{
    try {
        throwIfStopped();
        const QJsonObject values{{QStringLiteral("title"), m_spaceInfo.title},
                                 {QStringLiteral("description"), m_spaceInfo.description},
                                 {QStringLiteral("visibility"), m_spaceInfo.visibility},
                                 {QStringLiteral("category"), m_spaceInfo.category}};
        co_await m_client->from(spacesTable).update(values).eq(QStringLiteral("storage_id"), _storageId);
        if (!m_spaceInfo.memberIds.isEmpty() && _tempSpaceId) {
            // Members are added one at a time, each after a check for a stop. The first error
            // leaves the loop: if the second of three fails, the first stays a member and the
            // third is not tried.
            for (const QString &memberId : std::as_const(m_spaceInfo.memberIds)) {
                co_await providers().notifier(spacesProvider)->addMember(*_tempSpaceId, memberId);
            }
        }
        setStatus(QStringLiteral("공간 생성 완료!"));
    } catch (const Stopped &) {
        throw;
    } catch (...) {
        m_completionError = errorText(std::current_exception());
        printWarning(QStringLiteral("공간 처리 오류: ") + m_completionError);
        setStatus(QStringLiteral("오류 발생: ") + m_completionError);
    }
}

// Describes the run for the caller. "files" and "selectedNotes" list everything that was asked
// for, failed items included, while "youtubeTranscripts" holds only the stored ones; "failures"
// tells the difference. "fileIds" covers picked files alone, not the ids made for videos and
// notes.
QJsonObject SpaceCreationRun::resultMap(const Content &content, const QStringList &fileIds) const
{
    QJsonArray files;
    for (const PickedFile &file : content.files)
        files.append(fileJson(file));
    QJsonArray transcripts;
    for (const YouTubeTranscriptResponse &transcript : _extractedTranscripts)
        transcripts.append(transcript.toJson());
    QJsonArray notes;
    for (const NoteModel &note : content.notes) {
        QJsonObject json = note.toJson();
        // Sets the id explicitly, so the key is present as a text even for a note that has none.
        json.insert(QStringLiteral("id"), note.id.value_or(QString()));
        notes.append(json);
    }
    QJsonArray failures;
    for (const SpaceCreationFailure &failure : m_failures)
        failures.append(
            QJsonObject{{QStringLiteral("item"), failure.item}, {QStringLiteral("reason"), failure.reason}});
    return {{QStringLiteral("files"), files},
            {QStringLiteral("fileIds"), QJsonArray::fromStringList(fileIds)},
            {QStringLiteral("spaceInfo"), spaceInfoJson(m_spaceInfo)},
            {QStringLiteral("youtubeTranscripts"), transcripts},
            {QStringLiteral("selectedNotes"), notes},
            {QStringLiteral("failures"), failures}};
}

} // namespace hl

#include "moc_space_creation_run.cpp"
