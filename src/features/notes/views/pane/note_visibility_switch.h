#pragma once

#include <QAbstractButton>

namespace hl {

// The owner's visibility switch: a globe and "Public" on light blue while the note is shared, a lock
// and "Private" on grey while it is not. A click asks for the change; the pane sets the new state.
class NoteVisibilitySwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit NoteVisibilitySwitch(QWidget *parent = nullptr);

    void setShared(bool shared);
    bool isShared() const { return m_shared; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_shared = false;
};

} // namespace hl
