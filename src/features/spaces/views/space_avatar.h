#pragma once

#include "ui/theme_colors.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

class QPainter;

namespace hl::richtext {
class ImageStore;
}

namespace hl {

struct UserProfileModel;

// A user in the space dialogs as a circle: the profile's picture when it has one on the web, else a
// letter on a light-blue circle, which also stands in while the picture loads and when it cannot be
// loaded. Pictures come from the app's image store: downloaded once per address, within a time limit.
class SpaceAvatar : public QWidget
{
    Q_OBJECT

public:
    SpaceAvatar(std::shared_ptr<richtext::ImageStore> images, int diameter, QWidget *parent = nullptr);

    // The address of the profile's picture that may be shown, or empty: the profile must say it has
    // one ("undefined" is none), and only http and https addresses are loaded.
    static QString pictureUrlOf(const UserProfileModel &profile);

    static constexpr QColor defaultFill = theme::avatarFill;
    static constexpr QColor defaultInk = theme::avatarInk;

    // Draws a person in `box`: the picture when there is one, else the letter on a circle of `fill`.
    static void paint(QPainter &painter, const QRectF &box, const QString &letter, const QImage &picture,
                      const QColor &fill = defaultFill, const QColor &ink = defaultInk);

    // `pictureUrl` empty: the letter alone.
    void setPerson(const QString &letter, const QString &pictureUrl);
    void setColours(const QColor &fill, const QColor &ink);
    const QString &letter() const { return m_letter; }
    bool showsPicture() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<richtext::ImageStore> m_images;
    QString m_letter;
    QString m_pictureUrl;
    QColor m_fill = defaultFill;
    QColor m_ink = defaultInk;
};

} // namespace hl
