#pragma once

#include "base/state/subscription.h"

#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QStackedWidget;

namespace hl::richtext {
class ImageStore;
}

namespace hl {

class MergeRequestDelegate;
class MergeRequestListModel;
class MergeScreen;
class ProviderContainer;
class RowView;

// The merge requests of one shared note for its owner: the open ones, or in history mode all of
// them, live. A request opens in MergeScreen; when one is accepted there, this page closes accepted
// too, so the notes page reloads the note.
class MergeRequestListScreen : public QDialog
{
    Q_OBJECT
public:
    MergeRequestListScreen(ProviderContainer &providers, QString noteId, bool isHistory, QWidget *parent);
    ~MergeRequestListScreen() override;

    // Opens the request's review, as a click on its card does.
    MergeScreen *openRequest(const QString &mergeRequestId, const QString &status);
    RowView *requestList() const { return m_list; }
    const MergeRequestDelegate *requestDelegate() const { return m_delegate; }

private:
    void render();

    ProviderContainer &m_providers;
    QString m_noteId;
    bool m_isHistory;
    std::shared_ptr<richtext::ImageStore> m_images;
    // The loading indicator, a centred text (the error or the empty list's), or the requests.
    QStackedWidget *m_body;
    QWidget *m_loading;
    QLabel *m_error;
    QLabel *m_empty;
    MergeRequestListModel *m_model;
    MergeRequestDelegate *m_delegate;
    RowView *m_list;
    Subscription m_requests;
};

} // namespace hl
