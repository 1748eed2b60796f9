#pragma once

#include "features/accounts/models/user_profile_model.h"

#include <QImage>
#include <QWidget>

#include <memory>

class QPainter;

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

    // The address of the profile's picture when it is on the web, else nothing.
    static QString pictureSourceOf(const UserProfileModel &profile);
    // Draws a person in `box`: the picture when there is one, else a person in grey.
    static void paint(QPainter &painter, const QRectF &box, const QImage &picture);

    bool showsPicture() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_source;
    std::shared_ptr<richtext::ImageStore> m_images;
};

} // namespace hl
