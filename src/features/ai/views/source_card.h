#pragma once

#include <QFrame>

#include <functional>

class QVBoxLayout;

namespace hl {

// A light grey card of a source dialog; with a tap action the whole card reacts to a click.
class SourceCard : public QFrame
{
    Q_OBJECT
public:
    explicit SourceCard(const QColor &border, std::function<void()> onTap = {}, QWidget *parent = nullptr);

    QVBoxLayout *column() const { return m_column; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onTap;
    QVBoxLayout *m_column;
};

} // namespace hl
