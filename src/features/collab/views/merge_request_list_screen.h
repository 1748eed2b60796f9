#pragma once

#include "base/state/subscription.h"

#include <QDialog>
#include <QString>

#include <memory>

class QVBoxLayout;

namespace hl::richtext {
class ImageStore;
}

namespace hl {

class MergeScreen;
class ProviderContainer;

// The merge requests of one shared note for its owner: the open ones, or in history mode all of
// them, live. A request opens in MergeScreen; when one is accepted there, this page closes accepted
// too, so the notes page reloads the note.
class MergeRequestListScreen : public QDialog
{
    Q_OBJECT
public:
    MergeRequestListScreen(QString noteId, bool isHistory, QWidget *parent);
    ~MergeRequestListScreen() override;

    // Opens the request's review, as a click on its card does.
    MergeScreen *openRequest(const QString &mergeRequestId, const QString &status);

private:
    void render();

    ProviderContainer &m_providers;
    QString m_noteId;
    bool m_isHistory;
    std::shared_ptr<richtext::ImageStore> m_images;
    QVBoxLayout *m_layout;
    QWidget *m_body = nullptr;
    Subscription m_requests;
};

} // namespace hl
