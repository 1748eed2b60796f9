#pragma once

#include "features/notes/models/merge_request_model.h"

#include <QFrame>

#include <memory>

namespace hl::richtext {
class ImageStore;
}

namespace hl {

class ProviderContainer;

// One merge request in the list: who asked, the title with one line of description, and the status
// in capitals. A click opens it.
class MergeRequestCard : public QFrame
{
    Q_OBJECT
public:
    MergeRequestCard(ProviderContainer &providers, const MergeRequestModel &request,
                     std::shared_ptr<richtext::ImageStore> images, QWidget *parent = nullptr);

    const MergeRequestModel &request() const { return m_request; }

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    MergeRequestModel m_request;
};

} // namespace hl
