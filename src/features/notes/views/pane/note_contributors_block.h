#pragma once

#include "base/state/subscription.h"

#include <QString>
#include <QWidget>

#include <memory>

class QHBoxLayout;
class QLabel;

namespace hl::richtext {
class ImageStore;
}

namespace hl {

class ContributorAvatar;
class ProviderContainer;

// "Contributor" in a shared note's information row: the users whose merge requests were merged, their
// number in a pill and the first five of them as avatars, following the note's requests live.
class NoteContributorsBlock : public QWidget
{
    Q_OBJECT
public:
    NoteContributorsBlock(ProviderContainer &providers, QString noteId,
                          std::shared_ptr<richtext::ImageStore> images, QWidget *parent = nullptr);
    ~NoteContributorsBlock() override;

    // The pill's text; empty while it is hidden.
    QString countText() const;
    QList<ContributorAvatar *> avatars() const;

private:
    void render();

    ProviderContainer &m_providers;
    QString m_noteId;
    std::shared_ptr<richtext::ImageStore> m_images;
    QLabel *m_count;
    QHBoxLayout *m_avatarRow;
    QWidget *m_avatars = nullptr;
    Subscription m_requests;
};

} // namespace hl
