/*
 * Checks that creation times stored in UTC appear in the user's local time in three places of the
 * interface. Each table row names a function that turns a QDateTime into the shown text, a time
 * zone and the expected result. The test switches the zone of the whole process through LocalZone,
 * formats one fixed UTC moment and compares.
 */
#include "features/automation/models/custom_script_model.h"
#include "features/automation/views/browser_card_row.h"
#include "features/notes/models/note_model.h"
#include "features/spaces/view_models/space_file_presentation.h"
#include "features/spaces/views/note_selection_dialog.h"
#include "support/test_registry.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

#include <ctime>
#include <functional>

namespace {

// The process's zone for one test, restored after it.
class LocalZone
{
public:
    explicit LocalZone(const QByteArray &zone)
        : m_previous(qgetenv("TZ")), m_hadPrevious(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // The C library keeps the zone it has read, so a changed TZ needs this call to take
        // effect, here and again in the destructor.
        tzset();
    }
    ~LocalZone()
    {
        if (m_hadPrevious)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    // A copy would restore TZ a second time, possibly in the middle of another test.
    LocalZone(const LocalZone &) = delete;
    LocalZone &operator=(const LocalZone &) = delete;

private:
    QByteArray m_previous;
    // qgetenv() returns an empty array both for an unset and for an empty variable; this flag
    // tells the two apart, so that an unset TZ is unset again.
    bool m_hadPrevious;
};

using Shown = std::function<QString(const QDateTime &)>;

QString notePickerText(const QDateTime &createdAt)
{
    hl::NoteModel note;
    note.createdAt = createdAt;
    return hl::noteCreatedText(note);
}

QString savedScriptText(const QDateTime &createdAt)
{
    hl::CustomScriptModel script;
    script.id = QStringLiteral("s1");
    script.name = QStringLiteral("주간 보고서");
    script.createdAt = createdAt;
    return hl::BrowserCardRow::of(script, QStringLiteral("u1"), true).createdText;
}

} // namespace

// Lets QTest hold the function as a table cell. The macro has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Shown)

// Rows come back from the backend in UTC; a user reads them on their own clock, as board comments do.
class LocalTimesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void timesShowOnTheUsersClock_data()
    {
        QTest::addColumn<Shown>("shown");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("expected");

        // A cell must have exactly the column's type, so plain functions are wrapped in Shown
        // before they go into a row.
        const Shown space = &hl::space_file_presentation::creationText;
        // 2026-12-17 23:40 UTC is the 18th at 08:40 in Seoul and the 17th at 18:40 in New York.
        QTest::newRow("note picker, Seoul")
            << Shown(notePickerText) << QByteArray("Asia/Seoul") << QStringLiteral("2026-12-18 08:40");
        QTest::newRow("note picker, New York")
            << Shown(notePickerText) << QByteArray("America/New_York") << QStringLiteral("2026-12-17 18:40");
        QTest::newRow("space 생성일, Seoul")
            << space << QByteArray("Asia/Seoul") << QStringLiteral("2026-12-18 08:40");
        QTest::newRow("space 생성일, UTC")
            << space << QByteArray("UTC") << QStringLiteral("2026-12-17 23:40");
        QTest::newRow("saved script Created, Seoul")
            << Shown(savedScriptText) << QByteArray("Asia/Seoul") << QStringLiteral("12-18 08:40");
        QTest::newRow("saved script Created, New York")
            << Shown(savedScriptText) << QByteArray("America/New_York") << QStringLiteral("12-17 18:40");
    }

    void timesShowOnTheUsersClock()
    {
        QFETCH(Shown, shown);
        QFETCH(QByteArray, zone);
        QFETCH(QString, expected);
        // This must stay a named object: a temporary would put the old zone back before the text
        // is made.
        const LocalZone local(zone);
        const QDateTime fromBackend(QDate(2026, 12, 17), QTime(23, 40), QTimeZone::utc());
        QCOMPARE(shown(fromBackend), expected);
    }
};

HL_REGISTER_TEST(LocalTimesTest);

#include "tst_local_times.moc"
