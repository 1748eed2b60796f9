#pragma once

#include <QObject>

class QEvent;

namespace hl::bench {

// Times a change until it is on screen: counts the paint events the application delivers while it
// lives.
class PaintWait : public QObject
{
public:
    PaintWait();
    ~PaintWait() override;

    // Turns the event loop until a widget painted, then once more so that what the paint left
    // pending runs too. False when nothing painted within `limitMs`.
    bool untilPainted(int limitMs = 10000);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_paints = 0;
};

} // namespace hl::bench
