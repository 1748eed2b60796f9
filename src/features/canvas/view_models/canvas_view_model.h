#pragma once

#include "base/state/async_notifier.h"
#include "base/state/empty_value.h"
#include "base/state/notifier_provider.h"
#include "features/canvas/models/canvas_model.h"
#include "features/canvas/view_models/canvas_save_queue.h"

#include <QHash>
#include <QString>

#include <QCoroTask>

#include <memory>

namespace hl {

class CanvasRepository;

// Creates, saves and deletes the signed-in user's canvases. Saves of one canvas run one after the
// other, and once a new canvas has its id every later save of it (by its local key) updates that row:
// two quick saves of a new canvas make one row. A failure becomes the state's error and is thrown.
class CanvasViewModel : public AsyncNotifier<EmptyValue>
{
    Q_OBJECT
public:
    CanvasViewModel();
    ~CanvasViewModel() override;

    // Saves the canvas as the signed-in user's; gives its id. Throws with nobody signed in.
    QCoro::Task<QString> createCanvas(CanvasModel canvas);
    // Saves the canvas stamped now; gives its id.
    QCoro::Task<QString> updateCanvas(CanvasModel canvas);
    QCoro::Task<void> deleteCanvas(QString id);

protected:
    QCoro::Task<EmptyValue> build() override;

private:
    QCoro::Task<QString> save(CanvasModel canvas);
    QCoro::Task<QString> signedInUserId();
    std::shared_ptr<CanvasRepository> repository();

    std::shared_ptr<CanvasRepository> m_canvasRepository;
    CanvasSaveQueue m_saves;
    QHash<QString, QString> m_insertedIds;
};

extern const NotifierProvider<CanvasViewModel> canvasProvider;

} // namespace hl
