/*
 * Finds, paints and lists people's faces, with a letter on a disc standing in for a picture that
 * is not there. readyAvatar() and readyPicture() give a null image for whatever cannot be shown
 * yet, and paintPersonFace() takes that null as its cue for the letter. showPersonFaces() ties
 * this to a combo box and repeats it as pictures arrive.
 */
#include "features/calendar/views/person_avatar.h"

#include "ui/circle_picture.h"
#include "ui/richtext/image_store.h"
#include "ui/theme_colors.h"

#include <QComboBox>
#include <QPainter>
#include <QPixmap>
#include <QUrl>

namespace hl {

QImage readyAvatar(richtext::ImageStore *images, const UserProfileModel &user)
{
    if (!user.hasAvatar || !user.avatarUrl)
        return {};
    return readyPicture(images, *user.avatarUrl);
}

QImage readyPicture(richtext::ImageStore *images, const QString &address)
{
    // Only pictures on the web: a stored address never makes the app read this machine's disk.
    const QString scheme = QUrl(address).scheme();
    if (!images || (scheme != u"http" && scheme != u"https"))
        return {};
    const richtext::ImageStore::Picture picture = images->picture(address);
    return picture.status == richtext::ImageStore::Status::Ready ? picture.image : QImage();
}

void paintPersonFace(QPainter &painter, const QRectF &circle, const QImage &picture, const QString &letter,
                     const QColor &fill, const QColor &ink)
{
    if (!picture.isNull()) {
        paintCirclePicture(painter, circle, picture);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    painter.setPen(ink);
    painter.drawText(circle, Qt::AlignCenter, letter);
    painter.restore();
}

QIcon personAvatar(const UserProfileModel &user, int diameter, const QImage &picture)
{
    QPixmap face(diameter, diameter);
    face.fill(Qt::transparent);
    QPainter painter(&face);
    QFont font = painter.font();
    // The letter is half as high as the disc: 16 pixels for a diameter of 32.
    font.setPixelSize(diameter / 2);
    painter.setFont(font);
    paintPersonFace(painter, QRectF(face.rect()), picture, user.userName.left(1).toUpper(), theme::blue,
                    theme::pageBackground);
    return QIcon(face);
}

void showPersonFaces(QComboBox &box, QList<UserProfileModel> people, int diameter,
                     richtext::ImageStore *images)
{
    // Holds its own copy of `people`, since it runs again long after this call. Items are looked
    // up by id on each run, so a reordered box still gets the right faces and a person without an
    // item is skipped.
    const auto paint = [&box, people = std::move(people), diameter, images] {
        for (const UserProfileModel &person : people) {
            const int index = box.findData(person.id);
            if (index >= 0)
                box.setItemIcon(index, personAvatar(person, diameter, readyAvatar(images, person)));
        }
    };
    paint();
    // With the box as context, the connection ends when the box is destroyed, so the captured
    // reference is not used after that.
    if (images)
        QObject::connect(images, &richtext::ImageStore::pictureChanged, &box, paint);
}

// User name u, full name f and address a give "u  /f  /a"; with the full name absent or empty it
// is "u  /a".
QString personLine(const UserProfileModel &user)
{
    QString line = user.userName;
    if (user.realName && !user.realName->isEmpty())
        line += QStringLiteral("  /") + *user.realName;
    return line + QStringLiteral("  /") + user.email;
}

} // namespace hl
