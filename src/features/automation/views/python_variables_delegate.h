#pragma once

#include <QStyledItemDelegate>

namespace hl {

// One variable of the overlay in its own small box: the name in light blue, "(type)" in grey italics
// and, below, the value in a monospace face, at most three lines, cut with an ellipsis.
class PythonVariablesDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int maxValueLines = 3;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The value's lines as drawn in `width`: wrapped anywhere, the third ending in an ellipsis when
    // more would follow.
    static QStringList valueLines(const QString &value, const QFont &font, int width);
    static QFont valueFont(const QFont &base);
};

} // namespace hl
