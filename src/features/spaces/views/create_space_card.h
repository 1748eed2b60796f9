#pragma once

#include <QFrame>

namespace hl {

// The first card of the user's own spaces, 180 x 160: "공간 만들기". A tap asks for a new space.
class CreateSpaceCard : public QFrame
{
    Q_OBJECT

public:
    explicit CreateSpaceCard(QWidget *parent = nullptr);

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace hl
