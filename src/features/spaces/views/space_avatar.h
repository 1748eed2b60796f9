#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <memory>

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
    QColor m_fill{0xBB, 0xDE, 0xFB};
    QColor m_ink{0x0D, 0x47, 0xA1};
};

} // namespace hl
