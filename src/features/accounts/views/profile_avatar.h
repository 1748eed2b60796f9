#pragma once

#include <QImage>
#include <QWidget>

class QToolButton;

namespace hl {

// The picture circle of the profile dialog (radius 80, light grey): the picture when there is one,
// else the words "User Name"; a light-blue plus button at its lower right asks for a new picture.
class ProfileAvatar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int radius = 80;

    explicit ProfileAvatar(QWidget *parent = nullptr);

    // A null image shows the words again.
    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }
    bool showsPicture() const { return !m_image.isNull(); }
    QToolButton *pickButton() const { return m_pick; }

Q_SIGNALS:
    void pickRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    QToolButton *m_pick;
};

} // namespace hl
