/*
 * Defines the per-note providers for comments: a live stream of lists, and the notifier that
 * writes. The stream provider opens a realtime query for one note, and commentLists turns its raw
 * rows into comment models as lists arrive.
 */
#include "features/notes/view_models/note_comment_providers.h"

#include "backend/realtime/live_rows.h"
#include "backend/realtime/realtime_stream.h"
#include "backend/realtime/stream_builder.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "features/notes/view_models/comment_backend_client.h"

#include <QJsonArray>

namespace hl {

namespace {

QCoro::AsyncGenerator<QList<NoteCommentModel>> commentLists(QCoro::AsyncGenerator<QJsonArray> lists)
{
    auto it = co_await lists.begin();
    while (it != lists.end()) {
        // Started anew for each source list, so a yielded list holds just the rows of that one.
        QList<NoteCommentModel> comments;
        for (const QJsonValue &row : *it)
            comments.append(NoteCommentModel::fromJson(row.toObject()));
        co_yield comments;
        co_await ++it;
    }
}

} // namespace

const StreamProviderFamily<QList<NoteCommentModel>, QString> noteCommentStreamProvider{
    [](Ref &ref, QString noteId) {
        backend::SupabaseClient *client = ref.read(commentBackendClient);
        // Checked before the query is built, which would otherwise go through a null pointer.
        if (!client)
            throw AppException(QStringLiteral("The backend client is gone."));
        auto rows = client->from(QStringLiteral("note_comments"))
                        .stream({QStringLiteral("id")})
                        .eq(QStringLiteral("note_id"), noteId)
                        .order(QStringLiteral("created_at"), true)
                        .listen();
        // Ownership of the subscription passes to liveRows along with the ref's lifetime.
        return commentLists(backend::liveRows(std::move(rows), ref.lifetime(),
                                              QStringLiteral("The comment list was closed.")));
    }};

const NotifierProviderFamily<NoteCommentNotifier, QString> noteCommentProvider;

} // namespace hl
