#pragma once

#include <QSortFilterProxyModel>

namespace hl {

// The newest rows of a list, for the view to lay out: a view measures every row it holds whenever a
// row arrives, so a long conversation shows its tail and grows it on demand. Rows that arrive later
// join the window; the source keeps every row.
class MessageTailWindow : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    // How many of the newest rows a window starts with, and how many more each growth shows.
    static constexpr int step = 200;

    explicit MessageTailWindow(QObject *parent = nullptr);

    // Whether older rows are left out.
    bool hasOlder() const;
    // Shows up to `step` older rows above those on show.
    void showOlder();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    int m_tail = step;
};

} // namespace hl
