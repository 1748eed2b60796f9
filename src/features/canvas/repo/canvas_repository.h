#pragma once

#include "base/state/provider.h"
#include "features/canvas/models/canvas_model.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <memory>

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

// The signed-in user's drawings in `canvases`. Every failure prints a line and throws AppException
// "Error saving canvas: ..." (deleting, fetching alike); a write that matched no row of the user is a
// failure too. It may outlive its client (a save still queued when the app closes): it then fails
// with "The backend client is gone." and touches nothing.
class CanvasRepository
{
public:
    explicit CanvasRepository(backend::SupabaseClient &client);

    // Inserts a canvas without an id and gives the id the backend assigned; updates one with an id
    // (where id and creator match) and gives its id.
    QCoro::Task<QString> saveCanvas(CanvasModel canvas);
    QCoro::Task<void> deleteCanvas(QString id, QString userId);
    // Newest first.
    QCoro::Task<QList<CanvasModel>> fetchMyCanvases(QString userId);

private:
    backend::SupabaseClient &client() const;

    QPointer<backend::SupabaseClient> m_client;
};

extern const Provider<std::shared_ptr<CanvasRepository>> canvasRepositoryProvider;

} // namespace hl
