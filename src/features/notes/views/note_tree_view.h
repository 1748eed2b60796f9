#pragma once

#include <QPoint>
#include <QTreeView>

namespace hl {

class NoteTreeModel;

// The sidebar's tree: rows are tapped, dragged onto folders or the empty area (the root), and carry a
// menu icon. A drag shows a small card with the row's icon and name.
class NoteTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit NoteTreeView(QWidget *parent = nullptr);

    NoteTreeModel *treeModel() const;

Q_SIGNALS:
    // A tap on a row outside its menu icon.
    void rowTapped(const QModelIndex &index);
    // A press on a row's menu icon, at the pointer.
    void menuIconPressed(const QModelIndex &index, QPoint globalPos);
    // A secondary click on a folder row or on a row inside a folder: that folder's row.
    void folderMenuRequested(const QModelIndex &folder);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    QModelIndex m_pressed;
};

} // namespace hl
