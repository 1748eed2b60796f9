#pragma once

#include "features/ai/views/chat_icon.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

namespace hl {

// A small rounded pill under an answer that opens one kind of its sources.
class SourcePill : public QWidget
{
    Q_OBJECT
public:
    SourcePill(const QColor &colour, ChatIcon icon, const QString &label, std::function<void()> onTap,
               QWidget *parent = nullptr);

    QString label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor m_colour;
    ChatIcon m_icon;
    QString m_label;
    std::function<void()> m_onTap;
};

} // namespace hl
