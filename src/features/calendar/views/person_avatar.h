#pragma once

#include "features/accounts/models/user_profile_model.h"

#include <QIcon>
#include <QImage>

class QComboBox;
class QPainter;
class QRectF;

namespace hl {

namespace richtext {
class ImageStore;
}

// A person's picture as far as `images` has it: the profile's avatar once downloaded; none without an
// avatar on the web, without a store, or while it loads (asking starts the download; `images` says
// when it ends).
QImage readyAvatar(richtext::ImageStore *images, const UserProfileModel &user);
QImage readyPicture(richtext::ImageStore *images, const QString &address);

// Paints a round face into `circle`: `picture` filled in and cut to the circle, or, without one,
// `letter` in `ink` on a disc of `fill`.
void paintPersonFace(QPainter &painter, const QRectF &circle, const QImage &picture, const QString &letter,
                     const QColor &fill, const QColor &ink);

// A round face for a person in a list: the picture when there is one, else the first letter of the
// user name, upper case, on a disc (no letter for an empty name).
QIcon personAvatar(const UserProfileModel &user, int diameter, const QImage &picture = {});

// Gives each item of `box` whose data is the id of one of `people` that person's face as its icon, and
// gives it again with the picture whenever `images` has one more, for as long as `box` lives.
void showPersonFaces(QComboBox &box, QList<UserProfileModel> people, int diameter,
                     richtext::ImageStore *images);

// A person as the co-worker lists show them: the user name, then "  /" and the full name when there is
// one, then "  /" and the address.
QString personLine(const UserProfileModel &user);

} // namespace hl
