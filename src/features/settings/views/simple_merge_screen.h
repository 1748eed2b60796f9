#pragma once

#include "base/state/subscription.h"

#include <QDialog>
#include <QString>

#include <QCoroTask>

#include <memory>

class QPushButton;
class QVBoxLayout;

namespace hl::richtext {
class ImageStore;
}

namespace hl {

class MergePanes;
class ProviderContainer;

// The requester's view of one of their merge requests: title and description, the note as it was
// beside the proposal coloured against it, and "삭제하기", which withdraws the request with both
// its note versions after a confirmation.
class SimpleMergeScreen : public QDialog
{
    Q_OBJECT
public:
    SimpleMergeScreen(ProviderContainer &providers, QString mergeRequestId, QString status, QWidget *parent);
    ~SimpleMergeScreen() override;

    MergePanes *panes() const { return m_panes; }
    QPushButton *deleteButton() const { return m_delete; }
    QCoro::Task<void> onDelete();

private:
    void render();

    ProviderContainer &m_providers;
    QString m_mergeRequestId;
    QString m_status;
    std::shared_ptr<richtext::ImageStore> m_images;
    QVBoxLayout *m_layout;
    QPushButton *m_delete;
    QWidget *m_body = nullptr;
    MergePanes *m_panes = nullptr;
    Subscription m_request;
};

} // namespace hl
