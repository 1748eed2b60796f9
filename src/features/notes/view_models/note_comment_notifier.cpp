/*
 * Keeps one note's comments in step with the backend through a realtime query and writes additions
 * and deletions to the same table. build opens the stream once and returns its first list; later
 * lists reach the state through showRows. addComment and deleteComment put only a failure into the
 * state and leave the list to the stream. noteCommentStreamProvider offers the note's rows as a
 * separate stream, in the opposite order.
 */
#include "features/notes/view_models/note_comment_notifier.h"

#include "backend/backend_client_provider.h"
#include "backend/realtime/live_rows.h"
#include "backend/realtime/realtime_stream.h"
#include "backend/realtime/stream_builder.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/ref.h"

#include <QCoroSignal>
#include <QJsonArray>

#include <exception>

namespace hl {

using backend::RealtimeStream;

namespace {

const QString commentsTable = QStringLiteral("note_comments");

QList<NoteCommentModel> commentsOf(const QJsonArray &rows)
{
    QList<NoteCommentModel> comments;
    comments.reserve(rows.size());
    for (const QJsonValue &row : rows)
        comments.append(NoteCommentModel::fromJson(row.toObject()));
    return comments;
}

// Converts the lists one at a time as they are asked for and ends when the source ends. The source
// is taken by value so that the coroutine frame owns it between lists.
QCoro::AsyncGenerator<QList<NoteCommentModel>> commentLists(QCoro::AsyncGenerator<QJsonArray> lists)
{
    auto it = co_await lists.begin();
    while (it != lists.end()) {
        co_yield commentsOf(*it);
        co_await ++it;
    }
}

} // namespace

NoteCommentNotifier::NoteCommentNotifier(QString noteId) : m_noteId(std::move(noteId))
{
}

NoteCommentNotifier::~NoteCommentNotifier() = default;

backend::SupabaseClient &NoteCommentNotifier::client()
{
    // The pointer empties when the client is destroyed, so a later call asks the provider again
    // before giving up with an exception.
    if (!m_client)
        m_client = ref().read(backendClientProvider);
    if (!m_client)
        throw AppException(QStringLiteral("The backend client is gone."));
    return *m_client;
}

void NoteCommentNotifier::_init()
{
    _commentStream = client()
                         .from(commentsTable)
                         .stream({QStringLiteral("id")})
                         .eq(QStringLiteral("note_id"), m_noteId)
                         .order(QStringLiteral("created_at"), false)
                         .listen();
    // Connected before build waits for its first list, so that list also passes through showRows.
    connect(_commentStream.get(), &RealtimeStream::rowsChanged, this, &NoteCommentNotifier::showRows);
    connect(_commentStream.get(), &RealtimeStream::errorOccurred, this,
            [this](const QString &message) { setError(std::make_exception_ptr(AppException(message))); });
}

void NoteCommentNotifier::showRows(const QJsonArray &rows)
{
    // An exception must not leave a slot called by Qt, so a row that fails to convert becomes the
    // error state.
    try {
        setData(commentsOf(rows));
    } catch (const std::exception &) {
        setError(std::current_exception());
    }
}

QCoro::Task<QList<NoteCommentModel>> NoteCommentNotifier::build()
{
    if (!_commentStream)
        _init();
    // Rows that are already there must be returned at once: waiting for the signal would last
    // until the next change.
    if (_commentStream->hasRows())
        co_return commentsOf(_commentStream->rows());
    const QJsonArray rows = co_await qCoro(_commentStream.get(), &RealtimeStream::rowsChanged);
    co_return commentsOf(rows);
}

QCoro::Task<void> NoteCommentNotifier::addComment(QString content, QString userId,
                                                  std::optional<QString> parentId)
{
    const auto guard = keepAlive();
    const NoteCommentModel comment{
        .id = std::nullopt,
        .noteId = m_noteId,
        .creatorId = userId,
        .content = content,
        .createdAt = QDateTime::currentDateTime(),
        .parentId = parentId,
        .isAnonymous = false,
    };
    std::exception_ptr failure;
    try {
        // Success touches no state here; the new row appears when the stream reports it.
        co_await client().from(commentsTable).insert(comment.toJson());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        printWarning(QStringLiteral("Error adding comment: ") + errorText(failure));
        setState(AsyncValue<QList<NoteCommentModel>>::error(failure));
    }
}

QCoro::Task<void> NoteCommentNotifier::deleteComment(QString commentId)
{
    const auto guard = keepAlive();
    std::exception_ptr failure;
    try {
        // The id filter is what confines the deletion to one comment.
        co_await client().from(commentsTable).deleteRows().eq(QStringLiteral("id"), commentId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        printWarning(QStringLiteral("Error deleting comment: ") + errorText(failure));
        setState(AsyncValue<QList<NoteCommentModel>>::error(failure));
    }
}

const StreamProviderFamily<QList<NoteCommentModel>, QString> noteCommentStreamProvider{
    [](Ref &ref, QString noteId) {
        auto rows = ref.watch(backendClientProvider)
                        ->from(commentsTable)
                        .stream({QStringLiteral("id")})
                        .eq(QStringLiteral("note_id"), noteId)
                        .order(QStringLiteral("created_at"), true)
                        .listen();
        // The subscription opened above belongs to this provider alone, apart from the notifier's,
        // and passes to liveRows together with the ref's lifetime.
        return commentLists(backend::liveRows(std::move(rows), ref.lifetime(),
                                              QStringLiteral("The comment list was closed.")));
    }};

const NotifierProviderFamily<NoteCommentNotifier, QString> noteCommentProvider;

} // namespace hl

#include "moc_note_comment_notifier.cpp"
