#pragma once

#include "features/canvas/models/canvas_model.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <memory>

namespace hl {

class CanvasRepository;
class ProviderContainer;

// The user's canvases, read once, for a page that lists them beside its own items (the notes
// workspace). It takes the repository when made, so a read started before a wait needs no container
// after it. Failures reach the caller.
class CanvasListReader
{
public:
    explicit CanvasListReader(ProviderContainer &providers);

    // Newest first.
    QCoro::Task<QList<CanvasModel>> fetchMyCanvases(QString userId) const;

private:
    std::shared_ptr<CanvasRepository> m_repository;
};

} // namespace hl
