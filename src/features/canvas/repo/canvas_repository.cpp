/*
 * Saves, deletes and lists canvases through queries on the backend client. Each operation is a
 * coroutine whose whole body stands in a try block, so a missing client, a refused argument and a
 * failed query all end in failWith(). Writes to existing rows filter by both id and creator and
 * ask for the touched ids back, which is how they notice that nothing matched.
 */
#include "features/canvas/repo/canvas_repository.h"

#include "backend/backend_client_provider.h"
#include "backend/rest/all_rows.h"
#include "backend/rest/order_options.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/ref.h"

#include <QJsonArray>

#include <exception>

namespace hl {

namespace {

const QString table = QStringLiteral("canvases");

// Call it only inside a catch block, since it reads the exception being handled. As it never
// returns, the coroutines need no result after it.
[[noreturn]] void failWith(const QString &operation)
{
    const QString cause = errorText(std::current_exception());
    printWarning(operation + cause);
    throw AppException(operation + cause);
}

} // namespace

CanvasRepository::CanvasRepository(backend::SupabaseClient &client) : m_client(&client)
{
}

// The QPointer turns null when the client is destroyed, so the client is fetched through here for
// each query instead of being kept.
backend::SupabaseClient &CanvasRepository::client() const
{
    if (!m_client)
        throw AppException(QStringLiteral("The backend client is gone."));
    return *m_client;
}

// The canvas is taken by value, so the coroutine owns its copy while it waits.
QCoro::Task<QString> CanvasRepository::saveCanvas(CanvasModel canvas)
{
    try {
        if (canvas.creatorId.isEmpty())
            throw AppException(QStringLiteral("Creator ID cannot be empty"));
        // The caller's model does not receive the new id. It must store the result, or its next
        // save inserts a second row.
        if (!canvas.id) {
            const QJsonObject row =
                co_await client().from(table).insert(canvas.toJson()).select(QStringLiteral("id")).single();
            co_return row.value(u"id").toString();
        }
        const QJsonArray updated = co_await client()
                                       .from(table)
                                       .update(canvas.toJson())
                                       .eq(QStringLiteral("id"), *canvas.id)
                                       .eq(QStringLiteral("creator_id"), canvas.creatorId)
                                       .select(QStringLiteral("id"));
        // An update that matches no row returns an empty list rather than an error, so it is
        // turned into one here.
        if (updated.isEmpty())
            throw AppException(QStringLiteral("No canvas of this user has the id ") + *canvas.id);
        co_return *canvas.id;
    } catch (...) {
        failWith(QStringLiteral("Error saving canvas: "));
    }
}

QCoro::Task<void> CanvasRepository::deleteCanvas(QString id, QString userId)
{
    try {
        const QJsonArray deleted = co_await client()
                                       .from(table)
                                       .deleteRows()
                                       .eq(QStringLiteral("id"), id)
                                       .eq(QStringLiteral("creator_id"), userId)
                                       .select(QStringLiteral("id"));
        // Deleting the same canvas twice therefore fails the second time.
        if (deleted.isEmpty())
            throw AppException(QStringLiteral("No canvas of this user has the id ") + id);
    } catch (...) {
        failWith(QStringLiteral("Error deleting canvas: "));
    }
}

QCoro::Task<QList<CanvasModel>> CanvasRepository::fetchMyCanvases(QString userId)
{
    try {
        backend::OrderOptions newestFirst;
        newestFirst.ascending = false;
        // Rows created at the same moment are ordered by id, which keeps their order the same from
        // one query to the next.
        const QJsonArray rows = co_await backend::readAllRows(client()
                                                                  .from(table)
                                                                  .select()
                                                                  .eq(QStringLiteral("creator_id"), userId)
                                                                  .order(QStringLiteral("created_at"), newestFirst)
                                                                  .order(QStringLiteral("id")));
        QList<CanvasModel> canvases;
        canvases.reserve(rows.size());
        // One row that fromJson() rejects, such as one without a title, fails the whole read; no
        // partial list is returned.
        for (const QJsonValue &row : rows)
            canvases.append(CanvasModel::fromJson(row.toObject()));
        co_return canvases;
    } catch (...) {
        failWith(QStringLiteral("Error fetching canvases: "));
    }
}

// Holders of the shared repository do not keep the client alive, as it has only a QPointer to it.
const Provider<std::shared_ptr<CanvasRepository>> canvasRepositoryProvider{[](Ref &ref) {
    return std::make_shared<CanvasRepository>(*ref.watch(backendClientProvider));
}};

} // namespace hl
