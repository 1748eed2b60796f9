#pragma once

#include <QFrame>

namespace hl {

// A rounded card of a side panel that reacts to a click anywhere inside it.
class ClickableCard : public QFrame
{
    Q_OBJECT
public:
    explicit ClickableCard(QWidget *parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace hl
