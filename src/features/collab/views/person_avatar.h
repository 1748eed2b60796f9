#pragma once

#include "features/accounts/models/user_profile_model.h"

#include <QWidget>

#include <memory>

namespace hl::richtext {
class ImageStore;
}

namespace hl {

// A small round picture of a user: the profile's picture from the network when it has one, else a
// person drawn in grey.
class PersonAvatar : public QWidget
{
    Q_OBJECT
public:
    PersonAvatar(const UserProfileModel &profile, std::shared_ptr<richtext::ImageStore> images, int diameter,
                 QWidget *parent = nullptr);

    bool showsPicture() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_source;
    std::shared_ptr<richtext::ImageStore> m_images;
};

} // namespace hl
