#pragma once

#include "features/ai/views/chat_icon.h"

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

namespace hl {

// A small rounded pill under an answer that opens one kind of its sources, as a list paints it.
struct SourcePill
{
    static QSize sizeFor(const QString &label);
    static void paintPill(QPainter &painter, const QRect &rect, const QColor &colour, ChatIcon icon,
                          const QString &label);
};

} // namespace hl
