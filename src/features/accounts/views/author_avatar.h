#pragma once

#include "features/accounts/models/user_profile_model.h"

#include <QImage>
#include <QWidget>

class QPainter;

namespace hl {

class ProviderContainer;

// A user's picture in a circle: the stored avatar when the profile has one, a grey person mark on a
// light grey circle otherwise (and while the picture loads or when it cannot be loaded).
class AuthorAvatar : public QWidget
{
    Q_OBJECT
public:
    AuthorAvatar(ProviderContainer &providers, int diameter, QWidget *parent = nullptr);

    // Draws a user in `box`: the picture when there is one, else the grey person mark.
    static void paint(QPainter &painter, const QRectF &box, const QImage &picture);

    void setProfile(const UserProfileModel &profile);
    bool showsPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void loadPicture(QString userId, QString url);

    ProviderContainer &m_providers;
    QString m_url;
    QImage m_picture;
};

} // namespace hl
