#pragma once

#include "base/state/subscription.h"

#include <QDialog>
#include <QString>

#include <QCoroTask>

#include <memory>

class QGridLayout;
class QPushButton;
class QVBoxLayout;

namespace hl::richtext {
class ImageStore;
}

namespace hl {

class MergePanes;
class ProviderContainer;

// The note owner's review of one merge request: who published the note and who asks, the title and
// status, the note as it was beside the proposal coloured against it, and "거절" / "승인" (not in
// history mode). Accepting closes it accepted; rejecting closes it without a result; a failure of
// either keeps it open and says so.
class MergeScreen : public QDialog
{
    Q_OBJECT
public:
    MergeScreen(ProviderContainer &providers, QString mergeRequestId, bool isHistory, QString status,
                QWidget *parent);
    ~MergeScreen() override;

    MergePanes *panes() const { return m_panes; }
    enum class Decision { Accept, Reject };
    QCoro::Task<void> decide(Decision decision);

private:
    void render();
    void renderHeader();
    QWidget *publisherBlock();
    QWidget *requesterBlock();
    void setBusy(bool busy);

    ProviderContainer &m_providers;
    QString m_mergeRequestId;
    bool m_isHistory;
    QString m_status;
    std::shared_ptr<richtext::ImageStore> m_images;
    QVBoxLayout *m_layout;
    QWidget *m_body = nullptr;
    QGridLayout *m_header = nullptr;
    QWidget *m_publisher = nullptr;
    QWidget *m_requester = nullptr;
    MergePanes *m_panes = nullptr;
    QPushButton *m_rejectButton = nullptr;
    QPushButton *m_acceptButton = nullptr;
    QString m_originalNoteId;
    QString m_forkedId;
    Subscription m_request;
    Subscription m_note;
    Subscription m_fork;
};

} // namespace hl
