/*
 * Feeds a conversation pane hand-made deliveries, with no backend, and checks which rows it holds
 * and shows. Emitting delivered() sends a change through the overridden stream provider to the
 * pane, whose model takes in the whole room while the list view shows only its newest part.
 * Deliveries count rows from the newest, the model from the oldest, so positions run in opposite
 * directions. Emission is up to the test, but the pane's model is polled afterwards.
 */
#include "backend/realtime/row_changes.h"
#include "base/async/signal_stream.h"
#include "base/state/provider_container.h"
#include "features/messages/models/message_model.h"
#include "features/messages/repo/message_rows_reader.h"
#include "features/messages/view_models/message_view_model.h"
#include "features/messages/views/conversation_pane.h"
#include "features/messages/views/message_list_model.h"
#include "features/messages/views/message_tail_window.h"
#include "support/test_registry.h"
#include "ui/row_view.h"

#include <QJsonObject>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QTest>

namespace {

// The provider is looked up by this room, so the override, the watch and the pane must all use the
// same one.
const QString tailRoom = QStringLiteral("2c5ea4c0-4067-11e9-8bad-9b1deb4d3b7d");
const QString tailViewer = QStringLiteral("6f1c2b7e-0000-4000-8000-00000000000a");

// What the room's live list delivers, one change per emission.
class TailDeliveries : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void delivered(hl::backend::RowChanges changes);
};

// Message i, saying "m<i>" (or `text`), as the live list holds its row.
QJsonObject tailRow(int i, const QString &text = {})
{
    // Rows lie a second apart, starting a day ago, so a higher i is a later message and still in
    // the past.
    const QDateTime at = QDateTime::currentDateTime().addDays(-1).addSecs(i);
    // Only a null text falls back to "m<i>"; an empty but non-null one is kept as given.
    const QString content = text.isNull() ? QStringLiteral("m%1").arg(i) : text;
    QJsonObject row = hl::MessageModel{i + 1, tailRoom, tailViewer, content, at, at}.toJson();
    // Ids start at 1. Setting the id here gives the row one whether or not toJson() writes it.
    row.insert(QStringLiteral("id"), i + 1);
    return row;
}

// The whole room newest first, as the live list delivers it after a read.
hl::backend::RowChanges tailConversation(int count)
{
    hl::backend::RowChanges whole;
    whole.whole = true;
    // Counts down to put the newest first: a count of 3 gives m2, m1, m0.
    for (int i = count - 1; i >= 0; --i)
        whole.rows.append(tailRow(i));
    return whole;
}

hl::backend::RowChanges tailChange(hl::backend::RowChange change)
{
    hl::backend::RowChanges changes;
    changes.changes.append(std::move(change));
    return changes;
}

// Reads the pane's own model, which holds the whole room, oldest first.
QStringList shownTexts(const hl::ConversationPane &pane)
{
    QStringList texts;
    for (int row = 0; row < pane.model()->rowCount(); ++row)
        texts << pane.model()->index(row, 0).data(Qt::DisplayRole).toString();
    return texts;
}

// Reads the model behind the list view, which holds only the rows on show; row 0 is the oldest of
// those, not of the room.
QString shownAt(const hl::ConversationPane &pane, int row)
{
    return pane.list()->model()->index(row, 0).data(Qt::DisplayRole).toString();
}

} // namespace

class ConversationTailTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The override must be in place before the watch and the pane ask for the provider. A signal
    // emitted with nothing connected is lost, so the stream has to be up before a test emits.
    void init()
    {
        m_providers = std::make_unique<hl::ProviderContainer>();
        m_providers->overrideWith(hl::messageStreamProvider(tailRoom), [this](hl::Ref &ref) {
            return hl::messageLists(
                hl::signalStream(&m_deliveries, &TailDeliveries::delivered, ref.lifetime()));
        });
        m_watch = m_providers->watch(hl::messageStreamProvider(tailRoom), [] {});
        m_pane = std::make_unique<hl::ConversationPane>(*m_providers, tailRoom, tailViewer);
        // The scrolling test needs a laid-out list of limited height, or there would be no scroll
        // range.
        m_pane->resize(500, 600);
        m_pane->show();
    }

    void cleanup()
    {
        // Takes down in reverse order: the pane was built on a reference to the container, so the
        // container goes last.
        m_pane.reset();
        m_watch = {};
        m_providers.reset();
    }

    void scrollingToTheTopBringsOlderMessages()
    {
        // Takes two trips to the top: the view starts with step rows, grows to 2 × step, then
        // takes the remaining 50, less than a full step.
        const int count = 2 * hl::MessageTailWindow::step + 50;
        Q_EMIT m_deliveries.delivered(tailConversation(count));
        QTRY_COMPARE(m_pane->model()->rowCount(), count);
        const QAbstractItemModel &shown = *m_pane->list()->model();
        QCOMPARE(shown.rowCount(), hl::MessageTailWindow::step);
        QCOMPARE(shownAt(*m_pane, shown.rowCount() - 1), QStringLiteral("m%1").arg(count - 1));

        QScrollBar *scroll = m_pane->list()->verticalScrollBar();
        // The scroll range is known only once the list is laid out, hence the poll.
        QTRY_VERIFY(scroll->maximum() > 0);
        scroll->setValue(scroll->minimum());
        QCOMPARE(shown.rowCount(), 2 * hl::MessageTailWindow::step);
        // The message that was at the top is still in sight, the older ones above it.
        QVERIFY(scroll->value() > scroll->minimum());
        // The former row 0 has moved down by the step rows put above it. Its number is count -
        // step, that is step + 50.
        const QModelIndex wasTop = shown.index(hl::MessageTailWindow::step, 0);
        QCOMPARE(wasTop.data(Qt::DisplayRole).toString(),
                 QStringLiteral("m%1").arg(count - hl::MessageTailWindow::step));
        QVERIFY(m_pane->list()->viewport()->rect().intersects(m_pane->list()->visualRect(wasTop)));

        // A scroll bar reports only a change of value, so this second trip works because the view
        // was moved off the top before.
        scroll->setValue(scroll->minimum());
        QCOMPARE(shown.rowCount(), count);
        QCOMPARE(shownAt(*m_pane, 0), QStringLiteral("m0"));
        QVERIFY(!m_pane->tailWindow()->hasOlder());
    }

    void newMessagesJoinTheList()
    {
        const int count = hl::MessageTailWindow::step + 10;
        Q_EMIT m_deliveries.delivered(tailConversation(count));
        QTRY_COMPARE(m_pane->model()->rowCount(), count);
        // Index 0 is the newest place in a delivery, which is the last row on show.
        Q_EMIT m_deliveries.delivered(tailChange({hl::backend::RowChange::Kind::Insert, 0, tailRow(count)}));
        QTRY_COMPARE(m_pane->model()->rowCount(), count + 1);
        const QAbstractItemModel &shown = *m_pane->list()->model();
        // The view grows by one and does not drop its oldest row; the ten older messages stay
        // hidden.
        QCOMPARE(shown.rowCount(), hl::MessageTailWindow::step + 1);
        QCOMPARE(shownAt(*m_pane, shown.rowCount() - 1), QStringLiteral("m%1").arg(count));
    }

    // Each change lands on its row; a delivery the pane did not see in turn (a read anew) brings the
    // whole list, and the rows already on show stay.
    void changesLandOnTheirRows()
    {
        using Kind = hl::backend::RowChange::Kind;
        Q_EMIT m_deliveries.delivered(tailConversation(3));
        QTRY_COMPARE(shownTexts(*m_pane), (QStringList{"m0", "m1", "m2"}));
        QPersistentModelIndex oldest = m_pane->model()->index(0, 0);

        hl::backend::RowChanges several;
        // Each index counts in the list as the changes before it left it, newest first. From m2,
        // m1, m0: m3, m2, m1, m0; then m3, m2, edited, m0; then m3, m2, edited; then m3, late, m2,
        // edited. The model shows that reversed.
        several.changes = {{Kind::Insert, 0, tailRow(3)},
                           {Kind::Update, 2, tailRow(1, QStringLiteral("edited"))},
                           {Kind::Remove, 3, {}},
                           {Kind::Insert, 1, tailRow(4, QStringLiteral("late"))}};
        Q_EMIT m_deliveries.delivered(several);
        QTRY_COMPARE(shownTexts(*m_pane), (QStringList{"edited", "m2", "late", "m3"}));
        // m0 was removed as a row, so its persistent index is gone.
        QVERIFY(!oldest.isValid());

        // Points at m2, which moves from row 1 to row 2 when m0 comes back. A model reset would
        // invalidate the index, so its survival shows the rows were matched up.
        QPersistentModelIndex kept = m_pane->model()->index(1, 0);
        Q_EMIT m_deliveries.delivered(tailConversation(4));
        QTRY_COMPARE(shownTexts(*m_pane), (QStringList{"m0", "m1", "m2", "m3"}));
        QCOMPARE(kept.data(Qt::DisplayRole).toString(), QStringLiteral("m2"));
    }

private:
    // Members are destroyed from the last to the first, so the pane goes before the container and
    // the signal source outlives both.
    TailDeliveries m_deliveries;
    std::unique_ptr<hl::ProviderContainer> m_providers;
    hl::Subscription m_watch;
    std::unique_ptr<hl::ConversationPane> m_pane;
};

HL_REGISTER_TEST(ConversationTailTest);
#include "tst_conversation_tail.moc"
