#pragma once

#include "base/state/subscription.h"

#include <QString>
#include <QWidget>

#include <memory>

class QHBoxLayout;

namespace hl::richtext {
class ImageStore;
}

namespace hl {

class ProviderContainer;

// One contributor in the information row: a spinner while the profile loads, then the picture with
// the user name and e-mail address as its tooltip; nothing when the profile cannot be loaded.
class ContributorAvatar : public QWidget
{
    Q_OBJECT
public:
    ContributorAvatar(ProviderContainer &providers, QString userId,
                      std::shared_ptr<richtext::ImageStore> images, QWidget *parent = nullptr);
    ~ContributorAvatar() override;

    const QString &userId() const { return m_userId; }

private:
    void render();

    ProviderContainer &m_providers;
    QString m_userId;
    std::shared_ptr<richtext::ImageStore> m_images;
    QHBoxLayout *m_layout;
    QWidget *m_body = nullptr;
    Subscription m_profile;
};

} // namespace hl
