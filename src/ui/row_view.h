#pragma once

#include <QList>
#include <QListView>
#include <QPersistentModelIndex>

namespace hl {

// A list of rows painted by a RowDelegate: no frame, no editing, no selection of its own (what is
// chosen is the rows' data), the pointer a hand over rows, and clicks reported with the part of the
// row they hit. The signals come after the view is done with the event, so a receiver may change the
// model, or delete the view with deleteLater. A row's size must not change with its data (a delegate
// sizes rows by their kind): a change of data repaints the changed rows alone.
class RowView : public QListView
{
    Q_OBJECT
public:
    explicit RowView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    // The option the delegate paints `index` with: its rect in the viewport, its state (the pointer
    // over it, too) and its font.
    QStyleOptionViewItem optionFor(const QModelIndex &index) const;
    // The row under the pointer, or none.
    QModelIndex hoveredIndex() const { return m_hovered; }
    // With `fits`, the view is as high as its rows and never scrolls: a short list inside a column.
    void setFitsRows(bool fits);
    // Lays the rows out as cards, left to right and wrapping at the view's width, in the model's order
    // (the pointer never moves them).
    void showAsCardGrid();

Q_SIGNALS:
    // A left press on the part of the row (RowDelegate::wholeRow or a button of the delegate).
    void partPressed(const QModelIndex &index, int part);
    // A left press and release on the same part of the same row.
    void partClicked(const QModelIndex &index, int part);

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    int partAt(const QModelIndex &index, const QPoint &point) const;
    void fitRows();

    bool m_fitsRows = false;
    QPersistentModelIndex m_hovered;
    QPersistentModelIndex m_pressed;
    int m_pressedPart = 0;
    QList<QMetaObject::Connection> m_modelConnections;
};

} // namespace hl
