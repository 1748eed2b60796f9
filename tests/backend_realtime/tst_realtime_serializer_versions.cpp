/*
 * Opens real websocket connections to the local backend's realtime endpoint and checks the layout
 * of what comes back for different `vsn` values. A small wrapper owns the socket and collects
 * parsed frames as the event loop delivers them, so the tests send something, poll until a frame
 * or a close shows up, and then inspect the collected list. The cases cover heartbeats, one full
 * join, change and leave cycle in the array layout, and refused versions. The backend is a shared
 * singleton that is reset ahead of each case.
 */
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/members.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>
#include <QWebSocket>

using hl::test::LocalBackend;

namespace {

// Applies to each wait separately, not to a whole test: changesArriveAsArrays has four waits, so
// it can spend about 4 x 30 s = 120 s before giving up.
constexpr int serializerVersionsWaitMs = 30000;

// A bare socket on the realtime endpoint that keeps every text frame it is sent, parsed.
class RawSocket
{
public:
    explicit RawSocket(const QString &vsn)
    {
        LocalBackend &backend = LocalBackend::instance();
        QUrl url = backend.url();
        url.setScheme(QStringLiteral("ws"));
        url.setPath(QStringLiteral("/realtime/v1/websocket"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("apikey"), backend.anonKey());
        // A null string leaves the parameter out altogether, while an empty but non-null one would
        // still be sent as `vsn=`. The "no vsn" row depends on this difference.
        if (!vsn.isNull())
            query.addQueryItem(QStringLiteral("vsn"), vsn);
        url.setQuery(query);
        // Both handlers are attached before open(), so no frame or early disconnect is missed.
        // Text that fails to parse is still appended, as a null document, and therefore counts in
        // frames.size().
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, &m_socket,
                         [this](const QString &text) { frames << QJsonDocument::fromJson(text.toUtf8()); });
        QObject::connect(&m_socket, &QWebSocket::disconnected, &m_socket, [this] { closed = true; });
        m_socket.open(url);
    }

    // A disconnect ends the wait early instead of using up the timeout. The state is tested again
    // afterwards because the wait also succeeds on `closed`, which must be reported as a failure
    // to connect.
    bool waitConnected()
    {
        return hl::test::waitUntil(
                   [this] { return m_socket.state() == QAbstractSocket::ConnectedState || closed; },
                   serializerVersionsWaitMs) &&
               m_socket.state() == QAbstractSocket::ConnectedState;
    }

    // Array frames hold, in order, the join's ref, the message's own ref, the topic, the event and
    // the payload. The indexes 0 to 4 used in the tests follow that order.
    void send(const QJsonArray &frame)
    {
        m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
    }

    // The first frame kept with that topic and event, as an array; empty when none came.
    QJsonArray find(const QString &topic, const QString &event) const
    {
        for (const QJsonDocument &frame : frames) {
            // array() on an object document gives an empty array, and at() past the end gives an
            // undefined value whose toString() is empty, so frames of another shape are skipped
            // without a crash.
            const QJsonArray array = frame.array();
            if (array.at(2).toString() == topic && array.at(3).toString() == event)
                return array;
        }
        return {};
    }

    QWebSocket &socket() { return m_socket; }

    QList<QJsonDocument> frames;
    bool closed = false;

private:
    // Declared last so that it is destroyed first: a signal emitted while the socket is torn down
    // still finds `frames` and `closed` alive.
    QWebSocket m_socket;
};

QJsonObject okReply(const QJsonObject &response)
{
    return {{QStringLiteral("status"), QStringLiteral("ok")}, {QStringLiteral("response"), response}};
}

} // namespace

// The endpoint speaks the array framing to clients that ask for vsn 2.0.0, and refuses versions it
// does not know instead of answering in a layout the client cannot read.
class RealtimeSerializerVersionsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each data row too, not just once per test function.
    void init() { LocalBackend::instance().reset(); }

    void heartbeatIsAnsweredInTheAskedLayout_data()
    {
        QTest::addColumn<QString>("vsn");
        QTest::addColumn<QByteArray>("heartbeat");
        // A null document means that the row's heartbeat must get no answer.
        QTest::addColumn<QJsonDocument>("expected");
        const QJsonObject ok = okReply({});
        QTest::newRow("no vsn: objects")
            << QString() << QByteArray(R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"7"})")
            << QJsonDocument(QJsonObject{{QStringLiteral("topic"), QStringLiteral("phoenix")},
                                         {QStringLiteral("event"), QStringLiteral("phx_reply")},
                                         {QStringLiteral("payload"), ok},
                                         {QStringLiteral("ref"), QStringLiteral("7")}});
        QTest::newRow("1.0.0: objects")
            << QStringLiteral("1.0.0")
            << QByteArray(R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"7"})")
            << QJsonDocument(QJsonObject{{QStringLiteral("topic"), QStringLiteral("phoenix")},
                                         {QStringLiteral("event"), QStringLiteral("phx_reply")},
                                         {QStringLiteral("payload"), ok},
                                         {QStringLiteral("ref"), QStringLiteral("7")}});
        // The leading null is the join's ref, since a heartbeat belongs to no joined channel. The
        // reply repeats ref "7" in second place.
        QTest::newRow("2.0.0: arrays")
            << QStringLiteral("2.0.0") << QByteArray(R"([null,"7","phoenix","heartbeat",{}])")
            << QJsonDocument(QJsonArray{QJsonValue::Null, QStringLiteral("7"), QStringLiteral("phoenix"),
                                        QStringLiteral("phx_reply"), ok});
        // An object sent on an array socket is not a frame of its layout, so it gets no answer.
        QTest::newRow("2.0.0 ignores objects")
            << QStringLiteral("2.0.0")
            << QByteArray(R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"7"})")
            << QJsonDocument();
    }

    void heartbeatIsAnsweredInTheAskedLayout()
    {
        QFETCH(QString, vsn);
        QFETCH(QByteArray, heartbeat);
        QFETCH(QJsonDocument, expected);
        RawSocket raw(vsn);
        QVERIFY(raw.waitConnected());
        // Sent as raw text rather than through send(), because some rows need an object and send()
        // takes arrays.
        raw.socket().sendTextMessage(QString::fromUtf8(heartbeat));
        // A second, well-formed heartbeat after it shows the first was handled (or dropped) by now.
        const bool arrays = vsn == QLatin1String("2.0.0");
        raw.socket().sendTextMessage(
            arrays ? QStringLiteral(R"([null,"8","phoenix","heartbeat",{}])")
                   : QStringLiteral(R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"8"})"));
        QTRY_VERIFY_WITH_TIMEOUT(!raw.frames.isEmpty(), serializerVersionsWaitMs);
        // When the first heartbeat is dropped, the one frame received must carry ref "8". Had the
        // object been answered, its reply would have come ahead of that one and the comparison
        // would fail.
        if (expected.isNull()) {
            QCOMPARE(raw.frames.size(), 1);
            QCOMPARE(raw.frames.first().array().at(1).toString(), QStringLiteral("8"));
        } else {
            // The reply to "8" may or may not have arrived by now, so the total is not checked
            // here. Object key order does not affect the comparison, but array order does.
            QCOMPARE(raw.frames.first(), expected);
        }
    }

    void changesArriveAsArrays()
    {
        const QString bob = hl::test::createMember(QStringLiteral("bob"));
        const QString topic = QStringLiteral("realtime:mentions");
        RawSocket raw(QStringLiteral("2.0.0"));
        QVERIFY(raw.waitConnected());

        const QJsonObject entry{{QStringLiteral("event"), QStringLiteral("INSERT")},
                                {QStringLiteral("schema"), QStringLiteral("public")},
                                {QStringLiteral("table"), QStringLiteral("mentions")},
                                {QStringLiteral("filter"), QString(QStringLiteral("to_user_id=eq.") + bob)}};
        const QJsonObject config{{QStringLiteral("postgres_changes"), QJsonArray{entry}}};
        // The join uses "3" both as its own ref and as the join's ref, which later frames on this
        // channel are matched against.
        raw.send({QStringLiteral("3"), QStringLiteral("3"), topic, QStringLiteral("phx_join"),
                  QJsonObject{{QStringLiteral("config"), config},
                              {QStringLiteral("access_token"), LocalBackend::instance().mintToken(bob)}}});
        // The row must not be inserted before this message, or the change could happen while
        // nothing is subscribed yet. The join reply is read below without a wait of its own, so it
        // has to arrive before this frame.
        QTRY_VERIFY_WITH_TIMEOUT(!raw.find(topic, QStringLiteral("system")).isEmpty(), serializerVersionsWaitMs);

        // The reply names the join it answers, so the client can tell it from a stale join's.
        const QJsonArray joined = raw.find(topic, QStringLiteral("phx_reply"));
        QCOMPARE(joined.at(0).toString(), QStringLiteral("3"));
        QCOMPARE(joined.at(1).toString(), QStringLiteral("3"));
        const QJsonObject joinPayload = joined.at(4).toObject();
        QCOMPARE(joinPayload.value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
        const QJsonArray echoed = joinPayload.value(QStringLiteral("response"))
                                      .toObject()
                                      .value(QStringLiteral("postgres_changes"))
                                      .toArray();
        QCOMPARE(echoed.size(), 1);
        const QJsonValue entryId = echoed.at(0).toObject().value(QStringLiteral("id"));
        // Rules out a missing id, which would be undefined, before the value is used to match the
        // change below.
        QVERIFY(entryId.isDouble());
        const QJsonObject system = raw.find(topic, QStringLiteral("system")).at(4).toObject();
        QCOMPARE(system.value(QStringLiteral("message")).toString(),
                 QStringLiteral("Subscribed to PostgreSQL"));

        // Passing bob for both members makes the new row satisfy the `to_user_id` filter of the
        // subscription.
        hl::test::insertMention(bob, bob, QStringLiteral("note to self"));
        QTRY_VERIFY_WITH_TIMEOUT(!raw.find(topic, QStringLiteral("postgres_changes")).isEmpty(), serializerVersionsWaitMs);
        const QJsonArray change = raw.find(topic, QStringLiteral("postgres_changes"));
        // A change is pushed by the server and answers no client message, so both refs are null. A
        // missing element would be undefined, not null, and would fail here.
        QVERIFY(change.at(0).isNull());
        QVERIFY(change.at(1).isNull());
        const QJsonObject payload = change.at(4).toObject();
        // Ties the change to the subscription entry through the id echoed in the join reply.
        QCOMPARE(payload.value(QStringLiteral("ids")).toArray(), QJsonArray{entryId});
        const QJsonObject data = payload.value(QStringLiteral("data")).toObject();
        QCOMPARE(data.value(QStringLiteral("type")).toString(), QStringLiteral("INSERT"));
        QCOMPARE(data.value(QStringLiteral("record")).toObject().value(QStringLiteral("content")).toString(),
                 QStringLiteral("note to self"));

        raw.send(
            {QStringLiteral("3"), QStringLiteral("4"), topic, QStringLiteral("phx_leave"), QJsonObject{}});
        QTRY_VERIFY_WITH_TIMEOUT(!raw.find(topic, QStringLiteral("phx_close")).isEmpty(), serializerVersionsWaitMs);
        const QJsonArray closed = raw.find(topic, QStringLiteral("phx_close"));
        // The close carries the join's ref "3", not "4", the ref of the leave message that caused
        // it.
        QCOMPARE(closed.at(0).toString(), QStringLiteral("3"));
    }

    void unknownVersionIsRefused_data()
    {
        QTest::addColumn<QString>("vsn");
        QTest::newRow("future") << QStringLiteral("3.0.0");
        // Begins with a supported version, so a check that compared just the prefix would wrongly
        // accept it.
        QTest::newRow("garbage") << QStringLiteral("2.0.0;drop");
    }

    void unknownVersionIsRefused()
    {
        QFETCH(QString, vsn);
        RawSocket raw(vsn);
        // Waits for the close rather than calling waitConnected(), as the socket may pass through
        // the connected state before the refusal arrives.
        QTRY_VERIFY_WITH_TIMEOUT(raw.closed, serializerVersionsWaitMs);
        QCOMPARE(raw.socket().closeCode(), QWebSocketProtocol::CloseCodeProtocolError);
        QVERIFY2(raw.socket().closeReason().contains(QLatin1String("serializer version")),
                 qPrintable(raw.socket().closeReason()));
        QVERIFY(raw.frames.isEmpty());
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp file. Qt Test
// finds the slots through that meta-object and pairs each test with its `_data` slot by name, so
// the two must be renamed together.
HL_REGISTER_TEST(RealtimeSerializerVersionsTest);
#include "tst_realtime_serializer_versions.moc"
