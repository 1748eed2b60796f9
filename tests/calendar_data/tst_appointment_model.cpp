/*
 * Checks how appointment, project and to-do rows turn into models and back, with no backend
 * involved. The appointment tests share one complete row in which just the colour varies, so a
 * parse that fails can be put down to the colour. Most of them parse that row, change a field of
 * the model where needed, and look at the JSON that toJson() gives back.
 */
#include "base/error/app_exception.h"
#include "features/calendar/models/appointment_model.h"
#include "features/calendar/models/project_model.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using hl::AppointmentModel;

namespace {

// Every field but the colour is fixed and readable; the tests below that parse "#336699" show that
// the rest of the row is accepted.
QJsonObject rowWithColor(const QString &color)
{
    return QJsonObject{{QStringLiteral("id"), QStringLiteral("a1")},
                       {QStringLiteral("creator_id"), QStringLiteral("u1")},
                       {QStringLiteral("partner_id"), QJsonArray{QStringLiteral("u1"), QStringLiteral("u2")}},
                       {QStringLiteral("title"), QStringLiteral("Lunch")},
                       {QStringLiteral("color"), color},
                       {QStringLiteral("created_at"), QStringLiteral("2026-12-14T09:00:00+00:00")},
                       {QStringLiteral("start_time"), QStringLiteral("2026-12-15T10:00:00+00:00")},
                       {QStringLiteral("end_time"), QStringLiteral("2026-12-15T11:00:00+00:00")}};
}

} // namespace

// The appointment and project rows as the client reads and writes them.
class AppointmentModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void colorTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::newRow("palette") << QStringLiteral("#2196f3") << QColor(0x21, 0x96, 0xf3);
        QTest::newRow("capitals") << QStringLiteral("#FF0000") << QColor(0xff, 0, 0);
        // QColor's own parser takes nine characters as #AARRGGBB and would read this as alpha 00,
        // red ff, green 00, blue 80. Here the alpha comes last, so the result must be plain green.
        QTest::newRow("trailing alpha ignored") << QStringLiteral("#00ff0080") << QColor(0, 0xff, 0);
    }

    void colorTexts()
    {
        QFETCH(QString, text);
        QFETCH(QColor, color);
        const QColor read = hl::appointmentColorFromText(text);
        QCOMPARE(read, color);
        QCOMPARE(read.alpha(), 255);
        // The text written back is the first seven characters in lower case: "#FF0000" becomes
        // "#ff0000" and "#00ff0080" becomes "#00ff00".
        QCOMPARE(hl::appointmentColorText(read), text.left(7).toLower());
    }

    void unreadableColorsFail_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << QStringLiteral("#12345");
        QTest::newRow("not hexadecimal") << QStringLiteral("#12g456");
        // Has the right length, and QString's number conversion accepts a leading plus, so a check
        // of length and conversion alone would let it through.
        QTest::newRow("sign") << QStringLiteral("#+12345");
        QTest::newRow("name") << QStringLiteral("blue");
    }

    void unreadableColorsFail()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(hl::AppException, AppointmentModel::fromJson(rowWithColor(text)));
    }

    void translucentColourIsStoredOpaque()
    {
        AppointmentModel model = AppointmentModel::fromJson(rowWithColor(QStringLiteral("#336699")));
        // Reading drops any alpha, so a translucent colour can be had here by changing the model
        // after the parse.
        model.color.setAlpha(40);
        QCOMPARE(model.toJson().value(QStringLiteral("color")).toString(), QStringLiteral("#336699"));
    }

    void writesTimesWithTheirOffsetAndNoIdOrAbsentEvent()
    {
        AppointmentModel model = AppointmentModel::fromJson(rowWithColor(QStringLiteral("#336699")));
        QCOMPARE(model.partnerId, QStringList({QStringLiteral("u1"), QStringLiteral("u2")}));
        const QJsonObject json = model.toJson();
        QVERIFY(!json.contains(QStringLiteral("id")));
        QVERIFY(!json.contains(QStringLiteral("google_event_id")));
        // A missing key would give an undefined value, for which isNull() is false; so this asks
        // for the key to be present with an explicit null, unlike the two keys above, which must
        // be absent.
        QVERIFY(json.value(QStringLiteral("location")).isNull());
        // Without an offset in the text this would parse as local time, and the comparison of
        // instants below would fail on a machine that is not on UTC.
        const QDateTime start =
            QDateTime::fromString(json.value(QStringLiteral("start_time")).toString(), Qt::ISODateWithMs);
        QCOMPARE(start, QDateTime(QDate(2026, 12, 15), QTime(10, 0), Qt::UTC));
        model.googleEventId = QStringLiteral("evt");
        QCOMPARE(model.toJson().value(QStringLiteral("google_event_id")).toString(), QStringLiteral("evt"));
    }

    void projectRowDefaults()
    {
        // The row has no collaborators or to-dos and an explicit null for is_completed; these must
        // become empty lists and false.
        const hl::ProjectModel project = hl::ProjectModel::fromJson(
            QJsonObject{{QStringLiteral("id"), QStringLiteral("p1")},
                        {QStringLiteral("title"), QStringLiteral("오늘의 할일")},
                        {QStringLiteral("creator_id"), QStringLiteral("u1")},
                        {QStringLiteral("is_completed"), QJsonValue::Null},
                        {QStringLiteral("created_at"), QStringLiteral("2026-12-14T09:00:00")}});
        QVERIFY(project.collaborators.isEmpty());
        QVERIFY(project.todos.isEmpty());
        QVERIFY(!project.isCompleted);
        // Taken before the parse because the to-do row has no created_at and the model must fall
        // back to the current time; both may fall in the same millisecond, hence >= below.
        const QDateTime before = QDateTime::currentDateTime();
        const hl::TodoModel todo =
            hl::TodoModel::fromJson(QJsonObject{{QStringLiteral("id"), QStringLiteral("t1")},
                                                {QStringLiteral("project_id"), QStringLiteral("p1")},
                                                {QStringLiteral("content"), QStringLiteral(" x ")}});
        QVERIFY(todo.createdAt >= before);
        QCOMPARE(todo.content, QStringLiteral(" x "));
    }
};

HL_REGISTER_TEST(AppointmentModelTest);
#include "tst_appointment_model.moc"
