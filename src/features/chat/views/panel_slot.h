#pragma once

#include <QWidget>

class QVariantAnimation;

namespace hl {

// A box on the right of the chat page whose width follows its target over 400 ms (ease in and out),
// clipping what it holds.
class PanelSlot : public QWidget
{
    Q_OBJECT
public:
    explicit PanelSlot(bool animated, QWidget *parent = nullptr);

    void setTargetWidth(int width);
    int targetWidth() const { return m_target; }
    // Puts the widget in the slot, replacing (and deleting) the one there; null empties it.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

private:
    bool m_animated;
    int m_target = 0;
    QWidget *m_content = nullptr;
    QVariantAnimation *m_animation;
};

} // namespace hl
