#pragma once

#include "ui/row_delegate.h"

namespace hl {

namespace richtext {
class ImageStore;
}

// Paints the rows of a projects drawer tab: the creation card, a project's header (its colour strip or
// completed mark, title, count of to-dos, collaborators, and its delete or reopen button), its to-dos
// with their check boxes, appointment status and assignee (people by their pictures, or initials), the row
// that adds one (with "완료" when the project may be completed), and its progress.
class ProjectsDrawerDelegate : public RowDelegate
{
    Q_OBJECT
public:
    enum Part { DeleteButton = 1, ReopenButton, CheckBox, RemoveTodoButton, CompleteButton };

    // `images` gives the people's pictures (none: initials only); the view repaints when one arrives.
    explicit ProjectsDrawerDelegate(richtext::ImageStore *images, QObject *parent = nullptr);

    // Where a part sits in a row drawn over `rect`; empty when that row has no such part.
    static QRect partRect(Part part, const QRect &rect, const QModelIndex &index);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    int partAt(const QStyleOptionViewItem &option, const QModelIndex &index,
               const QPoint &point) const override;

private:
    void paintProject(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintTodo(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    richtext::ImageStore *m_images;
};

} // namespace hl
