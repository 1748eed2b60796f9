/*
 * Runs a save in a fixed order: queued files, video links and notes are uploaded, the space's
 * columns are updated, its members are brought in line with the form, and last the uploaded items
 * are turned into searchable chunks. An item moves from its pending queue to m_uploaded once its
 * row is inserted, and leaves m_uploaded after its chunk step, so those lists record how far a
 * save got. The steps are coroutines on one object that may be destroyed while they wait, which is
 * why they hold a QPointer to it and test that after a wait before using members again. Problems
 * with single items are gathered as ItemFailure values, while broader errors are thrown and end
 * the save. Deleting a stored file is a separate path that does not touch the queues.
 */
#include "features/spaces/view_models/space_edit_session.h"

#include "backend/auth/auth_client.h"
#include "backend/backend_client_provider.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/ai/services/document_service_endpoints.h"
#include "features/ai/services/supabase_document_processor.h"
#include "features/spaces/models/space_file_ids.h"
#include "features/spaces/repo/spaces_repository.h"
#include "features/spaces/services/space_content_processor.h"
#include "features/spaces/services/space_transcript_request.h"
#include "features/spaces/services/transcript_service_endpoint.h"
#include "features/spaces/services/youtube_links.h"
#include "features/spaces/view_models/spaces_view_model.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <exception>

namespace hl {

namespace {

const QString editFilesTable = QStringLiteral("space_files");
const QString chunksTable = QStringLiteral("space_documents");
// Serves both as the extension written to a link's row and as the prefix that makes nextFileId
// build a video id.
const QString youtubeExt = QStringLiteral("youtube");
const QString noteExt = QStringLiteral("note");

// Call this inside a catch block only: std::current_exception() is null when no exception is being
// handled.
QString currentError()
{
    return errorText(std::current_exception());
}

} // namespace

// m_space is declared before m_documents in the class, so it is already filled when its storageId
// is read here; the parameter has been moved from by then. The container is kept as a reference
// and read again during saves and deletions, so it must outlive the session.
SpaceEditSession::SpaceEditSession(ProviderContainer &providers, SpaceModel space, QObject *parent)
    : QObject(parent)
    , m_providers(providers)
    , m_space(std::move(space))
    , m_processor(providers.read(spaceContentProcessorProvider))
    , m_documents(std::make_unique<SupabaseDocumentProcessor>(
          *providers.read(backendClientProvider), SpacesRepository::bucket, m_space.storageId, nullptr,
          providers.read(documentServiceEndpointsProvider)))
{
}

// Defined here because the header only forward-declares SupabaseDocumentProcessor, and the
// unique_ptr needs the complete type to delete it.
SpaceEditSession::~SpaceEditSession() = default;

// Names have to be unique in this queue because removePendingFile and uploadQueued both remove by
// name; two entries with one name would vanish together. The comparison is case-sensitive, so
// "a.pdf" and "A.pdf" can both be queued.
bool SpaceEditSession::addPendingFile(const PickedFile &file)
{
    const bool queued = std::any_of(m_pendingFiles.cbegin(), m_pendingFiles.cend(),
                                    [&file](const PickedFile &other) { return other.name == file.name; });
    if (queued)
        return false;
    m_pendingFiles.append(file);
    Q_EMIT queuesChanged();
    return true;
}

void SpaceEditSession::removePendingFile(const QString &name)
{
    m_pendingFiles.removeIf([&name](const PickedFile &file) { return file.name == name; });
    // Emitted even when no entry matched, so listeners must not take the signal as proof of a
    // change.
    Q_EMIT queuesChanged();
}

bool SpaceEditSession::addPendingUrl(const QString &url)
{
    const QString address = url.trimmed();
    if (address.isEmpty() || m_pendingUrls.contains(address))
        return false;
    m_pendingUrls.append(address);
    Q_EMIT queuesChanged();
    return true;
}

// Matches the stored text exactly and does not trim, so pass an entry as pendingUrls() returns it.
void SpaceEditSession::removePendingUrl(const QString &url)
{
    m_pendingUrls.removeAll(url);
    Q_EMIT queuesChanged();
}

void SpaceEditSession::addPendingNotes(const QList<NoteModel> &notes)
{
    for (const NoteModel &note : notes) {
        // The check runs against the queue as it grows, so a note that appears twice within the
        // given list is also queued once.
        const bool queued = std::any_of(m_pendingNotes.cbegin(), m_pendingNotes.cend(),
                                        [&note](const NoteModel &other) { return other.id == note.id; });
        if (!queued)
            m_pendingNotes.append(note);
    }
    Q_EMIT queuesChanged();
}

void SpaceEditSession::removePendingNote(const QString &noteId)
{
    m_pendingNotes.removeIf([&noteId](const NoteModel &note) { return note.id == noteId; });
    Q_EMIT queuesChanged();
}

bool SpaceEditSession::hasPendingContent() const
{
    return !m_pendingFiles.isEmpty() || !m_pendingUrls.isEmpty() || !m_pendingNotes.isEmpty();
}

// Walks the note's operations and joins the string inserts without a separator. The inserts "Hi ",
// an image object and "there" give "Hi there"; a note without string inserts gives an empty
// string.
QString SpaceEditSession::noteText(const NoteModel &note)
{
    QString text;
    for (const QJsonValue &operation : note.content) {
        const QJsonValue insert = operation.toObject().value(QStringLiteral("insert"));
        if (insert.isString())
            text += insert.toString();
    }
    return text;
}

bool SpaceEditSession::isEditableDocument(const QString &fileName)
{
    static const QStringList kinds{QStringLiteral("pdf"),  QStringLiteral("hwp"),  QStringLiteral("doc"),
                                   QStringLiteral("docx"), QStringLiteral("hwpx"), QStringLiteral("txt")};
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // Only the part after the last dot counts, in lower case: "Report.PDF" is accepted through
    // "pdf", "notes.txt.zip" is refused because of "zip", and "README" is refused because it has
    // no dot.
    return dot >= 0 && kinds.contains(fileName.mid(dot + 1).toLower());
}

void SpaceEditSession::setStatus(const QString &status)
{
    m_status = status;
    Q_EMIT statusChanged(status);
}

// Ids of one kind made in the same millisecond stay distinct.
QString SpaceEditSession::nextFileId(const QString &prefix, const QString &id)
{
    // Takes the clock unless it has not moved past the last stamp. With a last stamp of 1000, a
    // clock at 1000 gives 1001 and a clock at 2000 gives 2000. A clock set back still yields
    // rising stamps within this session.
    m_lastStamp = std::max(m_lastStamp + 1, QDateTime::currentMSecsSinceEpoch());
    // A prefix other than youtubeExt produces a note id, so a further kind of item needs its own
    // branch here.
    return prefix == youtubeExt ? space_file_ids::youtubeFileId(id, m_lastStamp)
                                : space_file_ids::noteFileId(id, m_lastStamp);
}

// The form is taken by value so that it lives in the coroutine frame and stays valid across the
// waits, whatever the caller does with its own copy.
QCoro::Task<QList<SpaceEditSession::ItemFailure>> SpaceEditSession::save(Form form)
{
    const QPointer<SpaceEditSession> self(this);
    // Failures belong to one save. They are cleared before the upload because keepFailedLink and
    // updateMembership append to the list as this save proceeds.
    m_itemFailures.clear();
    if (hasPendingContent()) {
        setStatus(QStringLiteral("파일 업로드 중..."));
        co_await uploadQueued();
        // An empty result here means the session is gone, not that the save succeeded. No member
        // may be touched from this point on.
        if (!self)
            co_return QList<ItemFailure>();
    }

    setStatus(QStringLiteral("공간 정보 업데이트 중..."));
    const QPointer<SpacesViewModel> spaces(m_providers.notifier(spacesProvider));
    const SpaceUpdate update{.title = form.title.trimmed(),
                             .description = form.description.trimmed(),
                             .visibility = form.visibility,
                             .category = form.category};
    // An exception from here leaves the save before the member and chunk steps. Items already
    // uploaded stay in m_uploaded, so the next save can skip their upload and still make their
    // chunks.
    co_await spaces->updateSpace(m_space.id, update);
    if (!self)
        co_return QList<ItemFailure>();

    setStatus(QStringLiteral("멤버십 정보 업데이트 중..."));
    co_await updateMembership(form);
    if (!self)
        co_return QList<ItemFailure>();

    // Copied only after the member step, so it holds the failed links first and then the failed
    // member changes; chunk failures are added behind them.
    QList<ItemFailure> failures = m_itemFailures;
    // Tests m_uploaded rather than this save's queue, so items left over from an earlier
    // interrupted save are processed too, even when nothing new was queued.
    if (!m_uploaded.isEmpty()) {
        setStatus(QStringLiteral("벡터 임베딩 생성 중..."));
        failures += co_await vectoriseUploaded();
    }
    co_return failures;
}

QCoro::Task<void> SpaceEditSession::uploadQueued()
{
    const QPointer<SpaceEditSession> self(this);
    // Counted once before the loops, because the queues shrink as items are stored. The counter n
    // runs on across the three loops: with 2 files, 1 link and 1 note, the link is shown as 3/4.
    const qsizetype total = m_pendingFiles.size() + m_pendingUrls.size() + m_pendingNotes.size();
    int n = 0;

    // Each item leaves its queue as soon as it is stored, so a failure further on does not store it
    // twice when the user saves again.
    const QList<PickedFile> files = m_pendingFiles;
    // Loops over a copy, since the body removes entries from m_pendingFiles and the user may
    // change the queue during a wait. A file queued meanwhile is not part of this pass and stays
    // queued.
    for (const PickedFile &file : files) {
        // The name is appended after the arg() calls instead of being passed to them, so a "%1"
        // inside a file name is not taken for a placeholder.
        setStatus(QStringLiteral("파일 업로드 중 (%1/%2): ").arg(++n).arg(total) + file.name);
        // The upload has to come before the row, because it returns the file id under which the
        // row is inserted.
        const QString fileId = co_await m_documents->uploadFileToStorage(file);
        if (!self)
            co_return;
        SpaceContentProcessor::Item item{.spaceId = m_space.id,
                                         .fileId = fileId,
                                         .fileName = file.name,
                                         .fileExt = space_file_ids::fileExtension(file.name),
                                         .title = std::nullopt,
                                         .author = std::nullopt,
                                         .url = std::nullopt,
                                         .text = {},
                                         .metadata = {}};
        co_await m_processor->insertPending(item);
        if (!self)
            co_return;
        // The file is kept along with the item because its text is still missing; vectorise reads
        // it from the file later. There is no wait between this append and the removal from the
        // queue, so no other code on this thread sees the item in both lists or in neither.
        m_uploaded.append(Uploaded{.item = item, .file = file});
        m_pendingFiles.removeIf([&file](const PickedFile &queued) { return queued.name == file.name; });
        Q_EMIT queuesChanged();
    }

    const QStringList urls = m_pendingUrls;
    const QUrl transcriptServiceUrl = m_providers.read(transcriptServiceEndpointProvider)->url();
    for (const QString &url : urls) {
        setStatus(QStringLiteral("YouTube 처리 중 (%1/%2): ").arg(++n).arg(total) + url);
        // Read again for each link, so a token replaced while an earlier link was being fetched is
        // picked up.
        const QString accessToken = m_providers.read(backendClientProvider)->auth().accessToken();
        const std::optional<EditTranscript> transcript =
            co_await SpaceTranscriptRequest::fetch(transcriptServiceUrl, url, accessToken);
        if (!self)
            co_return;
        if (!transcript) {
            // keepFailedLink catches errors from writing the row, so a link without captions does
            // not stop the remaining ones. It then leaves the queue like a stored link and is not
            // fetched again by the next save.
            co_await keepFailedLink(url);
            if (!self)
                co_return;
        } else {
            // Without the video's details the transcript is still kept, under its id.
            const QString title = transcript->title.isEmpty()
                                      ? QStringLiteral("YouTube_") + transcript->videoId
                                      : transcript->title;
            const QString author =
                transcript->author.isEmpty() ? QStringLiteral("Unknown") : transcript->author;
            const QJsonObject metadata{{QStringLiteral("title"), title},
                                       {QStringLiteral("author"), author},
                                       {QStringLiteral("original_url"), transcript->originalUrl},
                                       {QStringLiteral("content_type"), QStringLiteral("youtube_transcript")},
                                       {QStringLiteral("source_type"), QStringLiteral("youtube")}};
            // The file name is the title with its fallback applied: a video "abc" without a title
            // is stored as "YouTube_abc". The transcript's chunks are joined with a blank line
            // into one text, which the chunk step later receives as a whole.
            SpaceContentProcessor::Item item{.spaceId = m_space.id,
                                             .fileId = nextFileId(youtubeExt, transcript->videoId),
                                             .fileName = title,
                                             .fileExt = youtubeExt,
                                             .title = title,
                                             .author = author,
                                             .url = transcript->originalUrl,
                                             .text = transcript->chunkTexts.join(QStringLiteral("\n\n")),
                                             .metadata = metadata};
            co_await m_processor->insertPending(item);
            if (!self)
                co_return;
            // No file is attached because the text is already in the item; vectorise uses this to
            // skip the document extraction.
            m_uploaded.append(Uploaded{.item = item, .file = std::nullopt});
        }
        m_pendingUrls.removeAll(url);
        Q_EMIT queuesChanged();
    }

    const QList<NoteModel> notes = m_pendingNotes;
    for (const NoteModel &note : notes) {
        setStatus(QStringLiteral("노트 처리 중 (%1/%2): ").arg(++n).arg(total) + note.title);
        if (note.id) {
            const QJsonObject metadata{{QStringLiteral("title"), note.title},
                                       {QStringLiteral("content_type"), QStringLiteral("note")},
                                       {QStringLiteral("source_type"), QStringLiteral("internal_note")}};
            SpaceContentProcessor::Item item{.spaceId = m_space.id,
                                             .fileId = nextFileId(noteExt, *note.id),
                                             .fileName = note.title,
                                             .fileExt = noteExt,
                                             .title = std::nullopt,
                                             .author = std::nullopt,
                                             .url = std::nullopt,
                                             .text = noteText(note),
                                             .metadata = metadata};
            co_await m_processor->insertPending(item);
            if (!self)
                co_return;
            m_uploaded.append(Uploaded{.item = item, .file = std::nullopt});
        }
        m_pendingNotes.removeIf([&note](const NoteModel &queued) { return queued.id == note.id; });
        Q_EMIT queuesChanged();
    }
}

// A link whose captions could not be read stays in the space as a failed entry, so that it is neither
// lost nor taken for content that can be searched.
QCoro::Task<void> SpaceEditSession::keepFailedLink(QString url)
{
    const QPointer<SpaceEditSession> self(this);
    // A local share of the processor keeps it alive for both calls below, even if the session is
    // destroyed during the first one.
    const std::shared_ptr<SpaceContentProcessor> processor = m_processor;
    const QString reason = QStringLiteral("영상의 자막을 가져오지 못했습니다");
    // Recorded before the first wait, while the session certainly exists, and before the row is
    // attempted, so the failure is reported even when writing the row fails.
    m_itemFailures.append(ItemFailure{.name = url, .reason = reason});
    // The file id is also made before waiting, since nextFileId changes m_lastStamp. An address
    // without a recognisable video id uses "link" in its place, and the stamp keeps several of
    // those apart.
    const SpaceContentProcessor::Item item{
        .spaceId = m_space.id,
        .fileId = nextFileId(youtubeExt, youtube_links::videoIdOf(url).value_or(QStringLiteral("link"))),
        .fileName = url,
        .fileExt = youtubeExt,
        .title = std::nullopt,
        .author = std::nullopt,
        .url = url,
        .text = {},
        .metadata = {}};
    try {
        co_await processor->insertPending(item);
        // The row is inserted as pending and then closed as an error. The item is not put into
        // m_uploaded, so the chunk step does not pick it up.
        co_await processor->finishWithoutChunks(item.fileId, SpaceContentProcessor::errorStatus);
    } catch (...) {
        // The link is among the failures the save names either way.
        printWarning(QStringLiteral("❌ 실패한 YouTube 항목 기록 오류: ") + currentError());
    }
    if (self)
        printWarning(QStringLiteral("❌ 자막 추출 실패: ") + url);
}

// Fixed names stand in for the member in the failure list; the user id itself goes to the log.
const QString SpaceEditSession::memberAdditionName = QStringLiteral("멤버 추가");
const QString SpaceEditSession::memberRemovalName = QStringLiteral("멤버 제거");

// Compares the stored members with the selected ones and writes just the difference. With A and B
// stored and B and C selected, A is removed, C is added and B is left alone.
QCoro::Task<void> SpaceEditSession::updateMembership(Form form)
{
    const QPointer<SpaceEditSession> self(this);
    const QPointer<SpacesViewModel> spaces(m_providers.notifier(spacesProvider));
    // Copied into the coroutine so that the ids remain usable after the waits without reading
    // m_space.
    const QString spaceId = m_space.id;
    const QString ownerId = m_space.ownerId;
    try {
        printLine(QStringLiteral("🔄 멤버십 업데이트 시작..."));
        const QList<SpaceMember> members = co_await spaces->getSpaceMembers(spaceId);
        QStringList current;
        for (const SpaceMember &member : members) {
            // The owner is recognised by role or by id, so they cannot end up in toRemove even if
            // only one of the two marks them.
            if (member.role != u"owner" && member.userId != ownerId && !current.contains(member.userId))
                current << member.userId;
        }
        printLine(QStringLiteral("📋 현재 멤버들: ") + current.join(QStringLiteral(", ")));

        QStringList selected;
        // For another visibility the selection stays empty, whatever memberIds holds, so the
        // members found above are all put on the removal list.
        if (form.visibility == SpaceModel::membersOnlyVisibility) {
            // The owner owns the space; they are never written as one of its members.
            for (const QString &id : std::as_const(form.memberIds)) {
                if (id != ownerId && !selected.contains(id))
                    selected << id;
            }
        }
        QStringList toRemove;
        for (const QString &id : std::as_const(current)) {
            if (!selected.contains(id))
                toRemove << id;
        }
        QStringList toAdd;
        for (const QString &id : std::as_const(selected)) {
            if (!current.contains(id))
                toAdd << id;
        }
        for (const QString &id : std::as_const(toRemove)) {
            // Each change has its own try block, so one member who cannot be removed does not keep
            // the others from being handled.
            try {
                printLine(QStringLiteral("❌ 멤버 제거 중: ") + id);
                co_await spaces->removeMember(spaceId, id);
                printLine(QStringLiteral("✅ 멤버 제거 완료: ") + id);
            } catch (...) {
                printWarning(QStringLiteral("❌ 멤버 제거 실패 (") + id + QStringLiteral("): ") +
                             currentError());
                m_itemFailures.append(ItemFailure{.name = memberRemovalName, .reason = currentError()});
            }
            if (!self || !spaces)
                co_return;
        }
        for (const QString &id : std::as_const(toAdd)) {
            try {
                printLine(QStringLiteral("👤 멤버 추가 중: ") + id);
                co_await spaces->addMember(spaceId, id);
                printLine(QStringLiteral("✅ 멤버 추가 완료: ") + id);
            } catch (...) {
                printWarning(QStringLiteral("❌ 멤버 추가 실패 (") + id + QStringLiteral("): ") +
                             currentError());
                m_itemFailures.append(ItemFailure{.name = memberAdditionName, .reason = currentError()});
            }
            if (!self || !spaces)
                co_return;
        }
        printLine(QStringLiteral("✅ 멤버십 업데이트 전체 완료"));
    } catch (...) {
        // Errors of single removals and additions are caught inside the loops, so what arrives
        // here is chiefly a failure to read the current members. Throwing again ends the save
        // before the chunk step, and the uploaded items wait in m_uploaded.
        printWarning(QStringLiteral("❌ 멤버십 업데이트 중 전체 오류: ") + currentError());
        throw AppException(QStringLiteral("멤버십 업데이트 실패: ") + currentError());
    }
}

QCoro::Task<QList<SpaceEditSession::ItemFailure>> SpaceEditSession::vectoriseUploaded()
{
    const QPointer<SpaceEditSession> self(this);
    QList<ItemFailure> failures;
    // A local copy, so the reference taken in the loop stays valid across the wait while entries
    // are removed from m_uploaded.
    const QList<Uploaded> items = m_uploaded;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Uploaded &uploaded = items[i];
        setStatus(QStringLiteral("벡터 임베딩 생성 중 (%1/%2): ").arg(i + 1).arg(items.size()) +
                  uploaded.item.fileName);
        const std::optional<ItemFailure> failure = co_await vectorise(uploaded);
        if (!self)
            co_return failures;
        if (failure)
            failures.append(*failure);
        const QString fileId = uploaded.item.fileId;
        // Removed whether it succeeded or failed, so a later save does not try a failed item
        // again. The file id is compared because titles may repeat.
        m_uploaded.removeIf([&fileId](const Uploaded &done) { return done.item.fileId == fileId; });
    }
    printLine(QStringLiteral("🎉 모든 벡터 처리 완료"));
    co_return failures;
}

// Returns nothing on success and a failure otherwise. Nothing is also returned when the session
// went away during text extraction, so the caller checks its own pointer before relying on the
// result.
QCoro::Task<std::optional<SpaceEditSession::ItemFailure>> SpaceEditSession::vectorise(Uploaded uploaded)
{
    const QPointer<SpaceEditSession> self(this);
    // A copy that can be changed: a document's text is filled in below, while links and notes
    // arrive with theirs.
    SpaceContentProcessor::Item item = uploaded.item;
    const std::shared_ptr<SpaceContentProcessor> processor = m_processor;
    if (uploaded.file) {
        if (!isEditableDocument(item.fileName)) {
            // Kept as a file only: nothing of it is searched.
            printLine(QStringLiteral("⚠️ 지원하지 않는 파일 타입, 벡터 처리 건너뜀: ") +
                      item.fileName);
            try {
                // An unsupported type is not a failure: its row is closed as processed without
                // chunks. Only an error while writing that status is reported.
                co_await processor->finishWithoutChunks(item.fileId, SpaceContentProcessor::processedStatus);
            } catch (...) {
                const ItemFailure failure{.name = item.fileName, .reason = currentError()};
                co_return failure;
            }
            co_return std::nullopt;
        }
        setStatus(QStringLiteral("문서 텍스트 추출 중... - ") + item.fileName);
        const std::optional<QString> text = co_await documentText(*uploaded.file);
        if (!self)
            co_return std::nullopt;
        // Text made up only of whitespace is treated like missing text, so no chunks are requested
        // for it and the row is closed as an error.
        if (!text || text->trimmed().isEmpty()) {
            const QString reason = QStringLiteral("문서에서 텍스트를 추출하지 못했습니다");
            try {
                co_await processor->finishWithoutChunks(item.fileId, SpaceContentProcessor::errorStatus);
            } catch (...) {
                // The item is among the failures the save names either way.
                printWarning(QStringLiteral("상태 업데이트 중 오류: ") + currentError());
            }
            const ItemFailure failure{.name = item.fileName, .reason = reason};
            co_return failure;
        }
        item.text = *text;
    }
    setStatus(QStringLiteral("벡터 임베딩 생성 중... - ") + item.fileName);
    // From here on only locals are used, including the shared processor, so no check of the
    // session is needed after this wait.
    const SpaceContentProcessor::Outcome outcome = co_await processor->vectorise(item);
    if (outcome.succeeded()) {
        printLine(QStringLiteral("✅ 벡터 처리 완료: ") + item.fileName);
        co_return std::nullopt;
    }
    const ItemFailure failure{.name = item.fileName, .reason = outcome.error};
    co_return failure;
}

// Turns both a missing analysis and an exception into an empty result, so vectorise has a single
// case to handle and one unreadable document does not stop the other items.
QCoro::Task<std::optional<QString>> SpaceEditSession::documentText(PickedFile file)
{
    try {
        const std::optional<QJsonObject> analysis = co_await m_documents->_callUpstageDocumentParse(file);
        if (analysis)
            co_return SupabaseDocumentProcessor::_extractTextFromAnalysisResult(*analysis);
    } catch (...) {
        // No text: the item is named among the save's failures.
        printWarning(QStringLiteral("❌ 문서 텍스트 추출 중 오류: ") + currentError());
    }
    co_return std::nullopt;
}

// Errors from the two table deletions reach the caller, and a failure of the first means the
// chunks and the stored object are not touched. Only the storage step is caught and reported
// through the result.
QCoro::Task<SpaceEditSession::Deletion> SpaceEditSession::deleteFile(SpaceFileInfo file)
{
    const QPointer<SpaceEditSession> self(this);
    backend::SupabaseClient *client = m_providers.read(backendClientProvider);
    const QPointer<SpacesViewModel> spaces(m_providers.notifier(spacesProvider));
    const QString spaceId = m_space.id;
    const QString storageId = m_space.storageId;
    // The row goes first: once it is gone the file is no longer listed, whatever happens to the rest.
    co_await client->from(editFilesTable)
        .deleteRows()
        .eq(QStringLiteral("space_id"), spaceId)
        .eq(QStringLiteral("file_id"), file.fileId);
    // Filtered by space as well as by file id, like the row above, so chunks belonging to another
    // space are not matched.
    co_await client->from(chunksTable)
        .deleteRows()
        .eq(QStringLiteral("space_id"), spaceId)
        .eq(QStringLiteral("file_id"), file.fileId);
    Deletion deletion;
    // Links and notes are written as rows and text without an upload to storage, so they have no
    // object to delete. The extension is compared in lower case, so "Note" is recognised as a note
    // too.
    const bool stored = !file.isYouTube() && file.fileExt.toLower() != noteExt;
    if (stored && spaces) {
        try {
            co_await spaces->deleteFile(spaceId, storageId, file.fileId);
            printLine(QStringLiteral("✅ Storage에서도 삭제 완료"));
        } catch (...) {
            printWarning(QStringLiteral("⚠️ Storage 삭제 실패: ") + currentError());
            // Reported instead of thrown because the row and chunks are already gone by now; the
            // caller can tell the user what remained.
            deletion.storageLeft = currentError();
        }
    }
    co_return deletion;
}

} // namespace hl

#include "moc_space_edit_session.cpp"
