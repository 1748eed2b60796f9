#pragma once

#include <QAbstractButton>

namespace hl {

// An on/off switch: a rounded track with a round knob, blue and to the right when on.
class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace hl
