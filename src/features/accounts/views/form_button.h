#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace hl {

// The "Next" button of the sign-in and sign-up pages. Its two looks, enabled (light blue) and
// disabled (grey), are only looks: it reports every click, and the page decides whether a click acts.
// A change of look fades over 300 ms.
class FormButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int buttonWidth = 250;
    static constexpr int buttonHeight = 45;
    static constexpr int lookChangeMs = 300;

    explicit FormButton(QWidget *parent = nullptr);

    bool isDisabledLook() const { return m_disabledLook; }
    void setDisabledLook(bool disabled);

    // How far the look has moved from enabled (0) to disabled (1); between the two while it fades.
    qreal disabledness() const { return m_disabledness; }
    bool isChangingLook() const { return m_lookChange.state() == QAbstractAnimation::Running; }

    QColor backgroundColour() const;
    QColor labelColour() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_disabledLook = false;
    qreal m_disabledness = 0;
    QVariantAnimation m_lookChange;
};

} // namespace hl
