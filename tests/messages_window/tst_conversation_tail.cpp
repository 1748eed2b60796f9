#include "base/async/signal_stream.h"
#include "base/state/provider_container.h"
#include "features/messages/models/message_model.h"
#include "features/messages/view_models/message_view_model.h"
#include "features/messages/views/conversation_pane.h"
#include "features/messages/views/message_list_model.h"
#include "features/messages/views/message_tail_window.h"
#include "support/test_registry.h"
#include "ui/row_view.h"

#include <QScrollBar>
#include <QTest>

namespace {

const QString tailRoom = QStringLiteral("2c5ea4c0-4067-11e9-8bad-9b1deb4d3b7d");
const QString tailViewer = QStringLiteral("6f1c2b7e-0000-4000-8000-00000000000a");

// What the room's live list delivers, one list per emission.
class TailDeliveries : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void delivered(QList<hl::MessageModel> newestFirst);
};

// Newest first, as the live list delivers them; message i says "m<i>".
QList<hl::MessageModel> tailConversation(int count)
{
    const QDateTime start = QDateTime::currentDateTime().addDays(-1);
    QList<hl::MessageModel> messages;
    for (int i = count - 1; i >= 0; --i)
        messages.append(
            {i + 1, tailRoom, tailViewer, QStringLiteral("m%1").arg(i), start.addSecs(i), start.addSecs(i)});
    return messages;
}

QString shownAt(const hl::ConversationPane &pane, int row)
{
    return pane.list()->model()->index(row, 0).data(Qt::DisplayRole).toString();
}

} // namespace

class ConversationTailTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_providers = std::make_unique<hl::ProviderContainer>();
        m_providers->overrideWith(hl::messageStreamProvider(tailRoom), [this](hl::Ref &ref) {
            return hl::signalStream(&m_deliveries, &TailDeliveries::delivered, ref.lifetime());
        });
        m_watch = m_providers->watch(hl::messageStreamProvider(tailRoom), [] {});
        m_pane = std::make_unique<hl::ConversationPane>(*m_providers, tailRoom, tailViewer);
        m_pane->resize(500, 600);
        m_pane->show();
    }

    void cleanup()
    {
        m_pane.reset();
        m_watch = {};
        m_providers.reset();
    }

    void scrollingToTheTopBringsOlderMessages()
    {
        const int count = 2 * hl::MessageTailWindow::step + 50;
        Q_EMIT m_deliveries.delivered(tailConversation(count));
        QTRY_COMPARE(m_pane->model()->rowCount(), count);
        const QAbstractItemModel &shown = *m_pane->list()->model();
        QCOMPARE(shown.rowCount(), hl::MessageTailWindow::step);
        QCOMPARE(shownAt(*m_pane, shown.rowCount() - 1), QStringLiteral("m%1").arg(count - 1));

        QScrollBar *scroll = m_pane->list()->verticalScrollBar();
        QTRY_VERIFY(scroll->maximum() > 0);
        scroll->setValue(scroll->minimum());
        QCOMPARE(shown.rowCount(), 2 * hl::MessageTailWindow::step);
        // The message that was at the top is still in sight, the older ones above it.
        QVERIFY(scroll->value() > scroll->minimum());
        const QModelIndex wasTop = shown.index(hl::MessageTailWindow::step, 0);
        QCOMPARE(wasTop.data(Qt::DisplayRole).toString(),
                 QStringLiteral("m%1").arg(count - hl::MessageTailWindow::step));
        QVERIFY(m_pane->list()->viewport()->rect().intersects(m_pane->list()->visualRect(wasTop)));

        scroll->setValue(scroll->minimum());
        QCOMPARE(shown.rowCount(), count);
        QCOMPARE(shownAt(*m_pane, 0), QStringLiteral("m0"));
        QVERIFY(!m_pane->tailWindow()->hasOlder());
    }

    void newMessagesJoinTheList()
    {
        const int count = hl::MessageTailWindow::step + 10;
        QList<hl::MessageModel> messages = tailConversation(count);
        Q_EMIT m_deliveries.delivered(messages);
        QTRY_COMPARE(m_pane->model()->rowCount(), count);
        messages = tailConversation(count + 1);
        Q_EMIT m_deliveries.delivered(messages);
        QTRY_COMPARE(m_pane->model()->rowCount(), count + 1);
        const QAbstractItemModel &shown = *m_pane->list()->model();
        QCOMPARE(shown.rowCount(), hl::MessageTailWindow::step + 1);
        QCOMPARE(shownAt(*m_pane, shown.rowCount() - 1), QStringLiteral("m%1").arg(count));
    }

private:
    TailDeliveries m_deliveries;
    std::unique_ptr<hl::ProviderContainer> m_providers;
    hl::Subscription m_watch;
    std::unique_ptr<hl::ConversationPane> m_pane;
};

HL_REGISTER_TEST(ConversationTailTest);
#include "tst_conversation_tail.moc"
