/*
 * Tests the keyed row model and the list view shown on top of it. Lists are written as short
 * strings, which entries() turns into rows; a model test sets one list, starts recording, sets or
 * appends the next, and compares the final rows with a copy built from the signals. The expected
 * counts pin down how few signals may carry a change. The view tests use the same kind of list to
 * check clicks, repainted areas and height. A recorder has to be created after the starting list
 * is set and before the change it is to record.
 */
#include "support/test_registry.h"
#include "ui/row_delegate.h"
#include "ui/row_list_model.h"
#include "ui/row_view.h"

#include <QAbstractItemModelTester>
#include <QPaintEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

struct Entry
{
    QString id;
    QString text;

    // Compares id and text, so whole lists put into QCOMPARE must agree in their texts as well as
    // in their keys and order.
    friend bool operator==(const Entry &, const Entry &) = default;
};

class EntryModel : public hl::RowListModel<Entry>
{
public:
    // Shows key and text together, so the entry written "b" reads "b=b" and a wrong key is noticed
    // as surely as a wrong text.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
            return {};
        return QString(rowAt(index.row()).id + u'=' + rowAt(index.row()).text);
    }

private:
    // The id alone makes the key: "b" and "b=x" are one row whose text changed, not two different
    // rows.
    QString keyOf(const Entry &entry) const override { return entry.id; }
};

// "b" is the row b showing "b"; "b=x" the row b showing "x".
QList<Entry> entries(const QString &spec)
{
    QList<Entry> list;
    // Skipping empty parts makes the empty string an empty list; without it there would be one
    // entry with an empty id.
    for (const QString &item : spec.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(u'=');
        list.append(equals < 0 ? Entry{item, item} : Entry{item.left(equals), item.mid(equals + 1)});
    }
    return list;
}

// Reads through index() and data() as a view would, so the result also covers what the model hands
// out, not just the rows it stores.
QStringList shownBy(const QAbstractItemModel &model)
{
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown.append(model.index(row, 0).data().toString());
    return shown;
}

// What a view knows of the model: a copy kept only from the model's signals. It matches the model
// at the end only when every change was told.
class SignalReplay
{
public:
    // Starts from what the model shows now, so changes made earlier are neither replayed nor
    // counted. The connections name no receiver and last as long as the model, which therefore
    // must not change once the replay is gone.
    explicit SignalReplay(EntryModel &model) : m_shown(shownBy(model))
    {
        // The text is read while the signal is handled, so the model must already hold the new
        // rows, under the row numbers it reports.
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [this, &model](const QModelIndex &, int first, int last) {
                             for (int row = first; row <= last; ++row)
                                 m_shown.insert(row, model.index(row, 0).data().toString());
                             inserted += last - first + 1;
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [this](const QModelIndex &, int first, int last) {
                             m_shown.remove(first, last - first + 1);
                             removed += last - first + 1;
                         });
        QObject::connect(
            &model, &QAbstractItemModel::rowsMoved,
            [this](const QModelIndex &, int first, int last, const QModelIndex &, int destination) {
                // The copy moves one row at a time, so a block of rows moved by one signal would
                // fail the test here.
                QVERIFY(first == last);
                // Qt counts the destination before the row is taken out. Moving row 0 of five to
                // the end reports destination 5, which is place 4 in the copy; moving row 3 to the
                // top reports 0 and needs no correction.
                m_shown.move(first, destination > first ? destination - 1 : destination);
                ++moved;
            });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this, &model](const QModelIndex &from, const QModelIndex &to) {
                             for (int row = from.row(); row <= to.row(); ++row)
                                 m_shown[row] = model.index(row, 0).data().toString();
                             // Counts the rows in the reported range, not the signals, so a range
                             // wider than the real change makes the count too high.
                             changed += to.row() - from.row() + 1;
                         });
        // A reset or a changed layout leaves the copy as it was; it is counted so that the tests
        // can demand none.
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { ++resets; });
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, [this] { ++resets; });
    }

    const QStringList &shown() const { return m_shown; }

    int inserted = 0;
    int removed = 0;
    int moved = 0;
    int changed = 0;
    int resets = 0;

private:
    QStringList m_shown;
};

// The areas the viewport of a view repaints.
class PaintedAreas : public QObject
{
public:
    // Watches the viewport because a scroll area's contents are painted there, not on the view
    // itself.
    explicit PaintedAreas(QWidget *viewport) { viewport->installEventFilter(this); }

    QList<QRect> areas;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            areas.append(static_cast<QPaintEvent *>(event)->rect());
        // The base class lets the event through, so the viewport still paints while it is watched.
        return QObject::eventFilter(watched, event);
    }
};

class PartsDelegate : public hl::RowDelegate
{
public:
    static constexpr int button = 1;

    using hl::RowDelegate::RowDelegate;

    int partAt(const QStyleOptionViewItem &option, const QModelIndex &, const QPoint &point) const override
    {
        // For a row from x 0 to 199, right() is 199, so the button begins at x 179 and whatever
        // lies left of it belongs to the whole row.
        return point.x() >= option.rect.right() - 20 ? button : wholeRow;
    }
};

} // namespace

class RowListModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The four numbers are the rows told as inserted, removed, moved and changed on the way from
    // the first list to the second.
    void changesRowByRow_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("changed");
        QTest::newRow("first list") << ""
                                    << "a b c" << 3 << 0 << 0 << 0;
        QTest::newRow("same list") << "a b c"
                                   << "a b c" << 0 << 0 << 0 << 0;
        QTest::newRow("one renamed") << "a b c d"
                                     << "a b=x c d" << 0 << 0 << 0 << 1;
        // Rows 0 and 3 change. One signal spanning them would count four rows, so the two
        // unchanged rows between them must be left out.
        QTest::newRow("two apart renamed") << "a b c d"
                                           << "a=x b c d=y" << 0 << 0 << 0 << 2;
        QTest::newRow("newest on top") << "a b c d"
                                       << "x a b c d" << 1 << 0 << 0 << 0;
        QTest::newRow("one deleted") << "a b c d"
                                     << "a c d" << 0 << 1 << 0 << 0;
        QTest::newRow("all deleted") << "a b c"
                                     << "" << 0 << 3 << 0 << 0;
        QTest::newRow("renamed and moved up") << "a b c d e"
                                              << "d=x a b c e" << 0 << 0 << 1 << 1;
        // One move allows just one solution: a goes down to the end. Pulling b, c, d and e up past
        // it would give the same list with four moves.
        QTest::newRow("moved to the end") << "a b c d e"
                                          << "b c d e a" << 0 << 0 << 1 << 0;
        QTest::newRow("two swapped") << "a b c d e"
                                     << "a d c b e" << 0 << 0 << 2 << 0;
        QTest::newRow("reversed") << "a b c d e"
                                  << "e d c b a" << 0 << 0 << 4 << 0;
        // With b, d and e removed, a c f remain. Putting f first and c before a takes two moves; y
        // and x are inserted, and a gets the text z.
        QTest::newRow("everything at once") << "a b c d e f"
                                            << "f y c a=z x" << 2 << 3 << 2 << 1;
        // No key survives, so both rows go and two come; an old row is not reused by changing its
        // text.
        QTest::newRow("replaced") << "a b"
                                  << "c d" << 2 << 2 << 0 << 0;
        // Equal keys pair up in order: the first a stays, the second becomes a=x, the third is
        // inserted, and b moves up by one.
        QTest::newRow("repeated ids") << "a a b"
                                      << "a b a=x a" << 1 << 0 << 1 << 1;
    }

    void changesRowByRow()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        QFETCH(int, moved);
        QFETCH(int, changed);
        EntryModel model;
        // Checks the model's consistency at its signals, and reports what it finds as a failure of
        // the running test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(entries(before));
        SignalReplay replay(model);

        model.setRows(entries(after));
        // A failure in the model tester or in the replay's lambda is recorded without leaving this
        // method, so it has to be asked for here.
        if (QTest::currentTestFailed())
            return;
        QStringList expected;
        for (const Entry &entry : entries(after))
            expected.append(entry.id + u'=' + entry.text);
        QCOMPARE(shownBy(model), expected);
        QCOMPARE(model.rows(), entries(after));
        QCOMPARE(replay.shown(), expected);
        QCOMPARE(replay.resets, 0);
        QCOMPARE(replay.inserted, inserted);
        QCOMPARE(replay.removed, removed);
        QCOMPARE(replay.moved, moved);
        QCOMPARE(replay.changed, changed);
    }

    // Appending is setRows of the longer list: new keys go to the end as inserted rows, and a key
    // already there (or repeated) takes the long way with the same outcome.
    void appendsAtTheEnd_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("more");
        QTest::addColumn<int>("inserted");
        QTest::addRow("to nothing") << ""
                                    << "a b" << 2;
        QTest::addRow("new keys") << "a b"
                                  << "c d" << 2;
        // The appended b=x does not touch the b in row 1. The list becomes a, b, b=x, c, with two
        // rows inserted.
        QTest::addRow("a key already there") << "a b"
                                             << "b=x c" << 2;
        QTest::addRow("a key twice") << "a"
                                     << "c c" << 2;
        QTest::addRow("nothing") << "a"
                                 << "" << 0;
    }

    void appendsAtTheEnd()
    {
        QFETCH(QString, before);
        QFETCH(QString, more);
        QFETCH(int, inserted);
        EntryModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(entries(before));
        // The starting lists that are not empty begin with a, so it is at row 0; in the empty one
        // the missing key gives -1.
        QCOMPARE(model.rowOfKey(QStringLiteral("a")), before.isEmpty() ? -1 : 0);
        SignalReplay replay(model);

        model.appendRows(entries(more));
        if (QTest::currentTestFailed())
            return;
        const QList<Entry> expected = entries(before) + entries(more);
        QCOMPARE(model.rows(), expected);
        QCOMPARE(replay.shown(), shownBy(model));
        QCOMPARE(replay.resets, 0);
        QCOMPARE(replay.inserted, inserted);
        QCOMPARE(replay.removed, 0);
        // Keys are found where they now are, the first of a repeated one.
        for (const Entry &entry : expected) {
            // For "a" followed by "c c", both entries of c must lead to row 1.
            const auto first = std::find_if(expected.begin(), expected.end(),
                                            [&entry](const Entry &other) { return other.id == entry.id; });
            QCOMPARE(model.rowOfKey(entry.id), int(first - expected.begin()));
        }
    }

    void findsRowsByKey()
    {
        EntryModel model;
        model.setRows(entries("a b c"));
        // Drops b and puts c before a, so row numbers remembered from the first list would now be
        // wrong.
        model.setRows(entries("c a"));
        QCOMPARE(model.rowOfKey(QStringLiteral("a")), 1);
        QCOMPARE(model.indexOfKey(QStringLiteral("c")).row(), 0);
        QCOMPARE(model.rowOfKey(QStringLiteral("b")), -1);
        QVERIFY(!model.indexOfKey(QStringLiteral("b")).isValid());
    }

    // A click whose receiver removes the clicked row and lets the view go comes to no harm.
    void aClickMayRemoveItsRowAndTheView()
    {
        EntryModel model;
        model.setRows(entries("a b c"));
        // Created on the heap because the click handler hands it to deleteLater.
        auto *view = new hl::RowView;
        PartsDelegate delegate;
        view->setItemDelegate(&delegate);
        view->setModel(&model);
        view->resize(200, 200);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QList<std::pair<QString, int>> clicks;
        QList<std::pair<QString, int>> presses;
        connect(view, &hl::RowView::partPressed, this, [&](const QModelIndex &index, int part) {
            presses.append({index.data().toString(), part});
        });
        connect(view, &hl::RowView::partClicked, this, [&](const QModelIndex &index, int part) {
            // Read before setRows below, since the index stands for the clicked row just as long
            // as that row exists.
            clicks.append({index.data().toString(), part});
            QList<Entry> rest = model.rows();
            rest.removeAt(index.row());
            model.setRows(rest);
            view->deleteLater();
        });
        const QPointer<hl::RowView> alive(view);

        const QRect second = view->visualRect(model.index(1, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          QPoint(second.right() - 5, second.center().y()));
        QCOMPARE(presses, (QList<std::pair<QString, int>>{{QStringLiteral("b=b"), PartsDelegate::button}}));
        QCOMPARE(clicks, (QList<std::pair<QString, int>>{{QStringLiteral("b=b"), PartsDelegate::button}}));
        QCOMPARE(shownBy(model), (QStringList{QStringLiteral("a=a"), QStringLiteral("c=c")}));
        // Waits for the view to go before the method returns, as the model and the delegate it
        // uses are locals and it owns neither.
        QTRY_VERIFY(!alive);
    }

    // A press on one row and a release on another is no click.
    void aDragIsNoClick()
    {
        EntryModel model;
        model.setRows(entries("a b"));
        hl::RowView view;
        view.setModel(&model);
        view.resize(200, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy clicks(&view, &hl::RowView::partClicked);
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(0, 0)).center());
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(1, 0)).center());
        QCOMPARE(clicks.size(), 0);
        // A plain click afterwards must still be told, with its own row, so the broken-off press
        // may leave nothing behind.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(1, 0)).center());
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(clicks.first().first().toModelIndex().row(), 1);
        // This test sets no delegate with parts, so the click counts for the whole row.
        QCOMPARE(clicks.first().last().toInt(), int(hl::RowDelegate::wholeRow));
    }

    // A list of many rows redraws a changed row, not every row it shows.
    void aChangedRowIsRepaintedAlone()
    {
        EntryModel model;
        model.setRows(entries("a b c d e f g h"));
        hl::RowView view;
        view.setModel(&model);
        view.resize(200, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Whatever the first show left to draw is drawn now.
        view.viewport()->repaint();
        PaintedAreas painted(view.viewport());

        model.setRows(entries("a b c=x d e f g h"));
        QTRY_VERIFY(!painted.areas.isEmpty());
        // Expects a single paint event covering exactly row 2; a second event or a larger area
        // fails.
        QCOMPARE(painted.areas, QList<QRect>{view.visualRect(model.index(2, 0))});
    }

    void aFittedViewIsAsHighAsItsRows()
    {
        EntryModel model;
        hl::RowView view;
        view.setModel(&model);
        view.setFitsRows(true);
        // The view is never shown here, so its height must follow the model at once, without
        // waiting for a layout or an event.
        QCOMPARE(view.height(), 0);
        model.setRows(entries("a b c"));
        const int three = view.height();
        // Exactly three row heights: a frame or margin added to the height would fail.
        QCOMPARE(three, 3 * view.sizeHintForRow(0));
        model.setRows(entries("a"));
        QCOMPARE(view.height(), three / 3);
    }
};

HL_REGISTER_TEST(RowListModelTest);
#include "tst_row_list_model.moc"
