#include "features/notes/view_models/note_fork_state.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using hl::NoteForkStates;

namespace {

const QString noteId = QStringLiteral("00000000-0000-4000-8000-000000000001");

QJsonArray lineOf(const QString &text)
{
    return QJsonArray{QJsonObject{{QStringLiteral("insert"), QString(text + u'\n')}}};
}

} // namespace

class NoteForkStatesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Typing hands over a way to get the working copy; it is made JSON once, when it is read, and
    // what it gives is the last typing.
    void aTypedWorkingCopyIsMadeJsonOnlyWhenRead()
    {
        NoteForkStates states;
        states.startFork(noteId, lineOf(QStringLiteral("맑음")));
        int made = 0;
        for (const QString &typed : {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc")})
            states.keepTypedCopy(noteId, [&made, typed] {
                ++made;
                return lineOf(typed);
            });
        QVERIFY(states.isForkMode(noteId));
        QCOMPARE(made, 0);
        QCOMPARE(states._getNoteForkState(noteId).tempContent, lineOf(QStringLiteral("abc")));
        QCOMPARE(states._getNoteForkState(noteId).tempContent, lineOf(QStringLiteral("abc")));
        QCOMPARE(made, 1);
        // The fork began from the note as it was.
        QCOMPARE(states._getNoteForkState(noteId).baseContent, lineOf(QStringLiteral("맑음")));
    }

    // Leaving fork mode keeps the typing for a later merge request; a new start or a given document
    // replaces it, and typing outside fork mode keeps nothing.
    void theTypedCopyOutlivesForkModeUntilReplaced()
    {
        NoteForkStates states;
        states.keepTypedCopy(noteId, [] { return lineOf(QStringLiteral("not a fork")); });
        QVERIFY(!states._getNoteForkState(noteId).tempContent);

        states.startFork(noteId, lineOf(QStringLiteral("start")));
        states.keepTypedCopy(noteId, [] { return lineOf(QStringLiteral("typed")); });
        states._updateNoteForkState(noteId, false);
        QVERIFY(!states.isForkMode(noteId));
        QCOMPARE(states._getNoteForkState(noteId).tempContent, lineOf(QStringLiteral("typed")));

        states.startFork(noteId, lineOf(QStringLiteral("again")));
        states.keepTypedCopy(noteId, [] { return lineOf(QStringLiteral("typed again")); });
        states._updateNoteForkState(noteId, true, lineOf(QStringLiteral("given")));
        QCOMPARE(states._getNoteForkState(noteId).tempContent, lineOf(QStringLiteral("given")));
    }
};

HL_REGISTER_TEST(NoteForkStatesTest);
#include "tst_note_fork_states.moc"
