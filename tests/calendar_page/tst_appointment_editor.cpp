#include "base/secrets/memory_secret_store.h"
#include "features/calendar/repo/appointment_repository.h"
#include "features/calendar/services/appointment_editor.h"
#include "features/calendar/services/google_calendar_service.h"
#include "features/shell/services/notification_service.h"
#include "support/ai_session/backend_keys.h"
#include "support/ai_session/signed_in_user.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/google/fake_google.h"
#include "support/shell/recording_desktop_notifier.h"
#include "support/test_registry.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <memory>

using hl::AppointmentModel;
using hl::test::SignedInUser;

namespace {

const QString editorClientId = QStringLiteral("client-1.apps.example");
const QString editorClientSecret = QStringLiteral("client-secret-from-the-backend");
constexpr std::chrono::seconds editorLead{600};

// Alice with her Google calendar linked, her reminders recorded instead of shown, and bob.
class EditorFixture
{
public:
    EditorFixture()
        : alice(QStringLiteral("alice@example.com"))
        , bob(QStringLiteral("bob@example.com"))
        , google(editorClientId, editorClientSecret)
        , service(alice.client().functions(), std::make_shared<hl::MemorySecretStore>(), google.endpoints(),
                  editorClientId,
                  {.redirectPort = 0,
                   .signInLimit = std::chrono::seconds(20),
                   .openBrowser =
                       [this](const QUrl &url) {
                           QNetworkReply *reply = network.get(QNetworkRequest(google.consent(url)));
                           QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
                       }})
        , rows(alice.client())
        , reminders(std::make_shared<hl::test::RecordingDesktopNotifier>())
        , editor(rows, reminders, &service)
    {
        hl::test::setBackendKey(QStringLiteral("google-client-secret"), editorClientSecret);
        if (!hl::test::waitFor(service.signInWithGoogle(), 30000))
            qFatal("The Google sign-in of the fixture failed");
    }

    ~EditorFixture() { hl::test::clearBackendKeys(); }

    AppointmentModel draft(const QString &creator, const QString &title)
    {
        AppointmentModel row;
        row.creatorId = creator;
        row.partnerId = {creator};
        row.title = title;
        row.color = QColor(0x33, 0x66, 0x99);
        row.createdAt = QDateTime::currentDateTime();
        row.startTime = QDateTime(QDate::currentDate().addDays(1), QTime(10, 0));
        row.endTime = row.startTime.addSecs(3600);
        return row;
    }

    SignedInUser alice;
    SignedInUser bob;
    hl::test::FakeGoogle google;
    QNetworkAccessManager network;
    hl::GoogleCalendarService service;
    hl::AppointmentRepository rows;
    hl::NotificationService reminders;
    hl::AppointmentEditor editor;
};

} // namespace

class TestAppointmentEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { hl::test::LocalBackend::instance().reset(); }

    // A row the backend refuses (it names another creator) leaves no Google event behind.
    void failedCreateLeavesNeitherRowNorEvent()
    {
        EditorFixture f;
        const AppointmentModel foreign = f.draft(f.bob.userId(), QStringLiteral("not mine"));
        QVERIFY_THROWS_EXCEPTION(std::exception, hl::test::waitFor(f.editor.create(foreign, editorLead)));
        QVERIFY(f.google.events().isEmpty());
        QVERIFY(hl::test::waitFor(f.rows.getGoogleLinkedAppointments(f.alice.userId())).isEmpty());
    }

    // A create stores the row with its Google event; a drag writes only start and end of that row,
    // moves the Google event, and leaves one reminder for it, not a stale second one.
    void moveWritesByIdAndReplacesTheReminder()
    {
        EditorFixture f;
        AppointmentModel draft = f.draft(f.alice.userId(), QStringLiteral("planning"));
        draft.location = QStringLiteral("room 2");
        const QString id = hl::test::waitFor(f.editor.create(draft, editorLead));
        QCOMPARE(f.reminders.pendingReminderCount(id), 1);
        std::optional<AppointmentModel> stored = hl::test::waitFor(f.rows.getAppointment(id));
        QVERIFY(stored && stored->googleEventId);
        QCOMPARE(f.google.events().size(), 1);

        const QDateTime start = draft.startTime.addDays(2);
        hl::test::waitFor(f.editor.move(*stored, start, start.addSecs(5400), editorLead));
        const std::optional<AppointmentModel> moved = hl::test::waitFor(f.rows.getAppointment(id));
        QVERIFY(moved);
        QCOMPARE(moved->startTime, start);
        QCOMPARE(moved->endTime, start.addSecs(5400));
        QCOMPARE(moved->title, stored->title);
        QCOMPARE(moved->location, stored->location);
        QCOMPARE(f.reminders.pendingReminderCount(id), 1);
        const QJsonObject event = f.google.event(*stored->googleEventId);
        QCOMPARE(
            QDateTime::fromString(
                event.value(QStringLiteral("start")).toObject().value(QStringLiteral("dateTime")).toString(),
                Qt::ISODate),
            start);

        hl::test::waitFor(f.editor.remove(*moved));
        QCOMPARE(f.reminders.pendingReminderCount(id), 0);
        QVERIFY(f.google.events().isEmpty());
        QVERIFY(!hl::test::waitFor(f.rows.getAppointment(id)));
    }
};

HL_REGISTER_TEST(TestAppointmentEditor);
#include "tst_appointment_editor.moc"
