/*
 * Checks that typing which never reached the backend comes back from a recovery copy, and only for
 * the user who typed it. One test lets a second process write a copy into this fixture's recovery
 * folder, kills it and opens the same note here. Another plants a copy under a different user id
 * and expects no offer. The last uses the store directly and holds one write back with a semaphore
 * to fix the order in which requests overlap.
 */
#include "session_fixture.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using hl::NoteModel;
using hl::test::LocalBackend;
using hl::test::SessionFixture;

class NoteRecoveryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { LocalBackend::instance().reset(); }

    void killedEditorsTypingIsOfferedNextTime()
    {
        SessionFixture fixture;
        const NoteModel note = fixture.insertNote(QStringLiteral("journal\nday one"));
        // The other process gets the note as JSON; id and creation time are set explicitly so that
        // it works on this very row.
        QJsonObject row = note.toJson();
        row.insert(QStringLiteral("id"), *note.id);
        row.insert(QStringLiteral("created_at"), note.createdAt.toString(Qt::ISODate));

        QProcess typist;
        // Only the error channel is forwarded; standard output must stay readable here for the
        // marker line.
        typist.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Same backend, folder and user id as this fixture, so the copy lands where the session
        // below looks for it.
        typist.start(QStringLiteral(HL_RECOVERY_TYPIST_PATH),
                     {LocalBackend::instance().url().toString(), LocalBackend::instance().anonKey(),
                      fixture.recoveryFolder(), fixture.user().id(),
                      QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact)),
                      QStringLiteral(" 두 번째 줄")});
        QVERIFY2(typist.waitForStarted(), qPrintable(typist.errorString()));
        // Output may arrive in pieces, so it is collected until the marker is complete. The loop
        // also ends when the process exits or stays silent for 20 seconds, and the check after it
        // then prints what was said.
        QByteArray said;
        while (!said.contains("copy written\n") && typist.state() == QProcess::Running) {
            if (typist.waitForReadyRead(20000))
                said += typist.readAllStandardOutput();
            else
                break;
        }
        QVERIFY2(said.contains("copy written\n"), said.constData());
        // A kill gives the process no chance to save or tidy up on its way out, which a polite
        // request to quit would.
        typist.kill();
        QVERIFY(typist.waitForFinished());

        // Nothing reached the row; the next session of this note offers the typing.
        QCOMPARE(SessionFixture::storedTitle(*note.id), QStringLiteral("journal"));
        QSignalSpy offered(&fixture.session(), &hl::NoteEditorSession::recoveryCopyOffered);
        fixture.session().openNote(fixture.controller(), note, hl::NoteOpening::Sidebar);
        // Compared without waiting, so the offer has to be made within openNote itself.
        QCOMPARE(offered.count(), 1);
        QVERIFY(fixture.session().offeredRecoveryCopy());
        // An offer alone leaves the document as stored; only restoring it below makes the note
        // differ from its row.
        QVERIFY(!fixture.session().hasUnsavedChanges());

        fixture.session().restoreRecoveryCopy();
        QCOMPARE(fixture.controller().plainText(), QStringLiteral("journal 두 번째 줄\nday one\n"));
        QVERIFY(fixture.session().hasUnsavedChanges());
    }

    void otherUsersCopyIsNotOffered()
    {
        SessionFixture fixture;
        const NoteModel note = fixture.insertNote(QStringLiteral("mine"));
        const hl::NoteRecoveryStore store(fixture.recoveryFolder());
        // The write must succeed, otherwise the missing offer would prove nothing about the user
        // id.
        QVERIFY(store.write(QStringLiteral("someone-else"), *note.id,
                            hl::test::documentOfText(QStringLiteral("x"))));
        QSignalSpy offered(&fixture.session(), &hl::NoteEditorSession::recoveryCopyOffered);
        fixture.session().openNote(fixture.controller(), note, hl::NoteOpening::Sidebar);
        QCOMPARE(offered.count(), 0);
        // An id that is not a plain id never names a file.
        QVERIFY(!store.write(fixture.user().id(), QStringLiteral("../escape"), {}));
    }

    // Copies are written off the typing's thread; one held up by the disk must never land over a
    // later one, nor over the removal that a save asked for after it.
    void laterAskWinsOverAnEarlierOneStillRunning_data()
    {
        QTest::addColumn<bool>("thenRemoved");
        QTest::newRow("later copy") << false;
        QTest::newRow("removed by a save") << true;
    }

    void laterAskWinsOverAnEarlierOneStillRunning()
    {
        QFETCH(bool, thenRemoved);
        const QTemporaryDir folder;
        const QString noteId = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
        const QString user = QStringLiteral("me");
        const QJsonArray earlier = hl::test::documentOfText(QStringLiteral("earlier"));
        const QJsonArray later = hl::test::documentOfText(QStringLiteral("later"));
        // Starts with no permits, so the first write blocks until the release below. Shared
        // ownership keeps it alive for a callback that outlasts this function.
        const auto diskFree = std::make_shared<QSemaphore>();
        {
            // The inner scope ends the first store's life, so the final check reads through a
            // fresh one.
            const hl::NoteRecoveryStore store(folder.path());
            auto first = store.keep(user, noteId, [earlier, diskFree]() -> std::optional<QJsonArray> {
                diskFree->acquire();
                return earlier;
            });
            std::optional<QCoro::Task<hl::NoteRecoveryStore::Kept>> second;
            if (thenRemoved)
                store.remove(noteId);
            else
                second.emplace(
                    store.keep(user, noteId, [later] { return std::optional<QJsonArray>(later); }));
            // Released only after the second request is made, which guarantees that the first is
            // still running when it arrives.
            diskFree->release();
            // The earlier request reports Written even though a later one decides what is read
            // back.
            QCOMPARE(hl::test::waitFor(std::move(first)), hl::NoteRecoveryStore::Kept::Written);
            if (second)
                QCOMPARE(hl::test::waitFor(std::move(*second)), hl::NoteRecoveryStore::Kept::Written);
            // A note reopened at once reads what was asked last.
            QCOMPARE(store.read(user, noteId), thenRemoved ? std::nullopt : std::optional<QJsonArray>(later));
        }
        // The store's end waited for all it was asked.
        QCOMPARE(hl::NoteRecoveryStore(folder.path()).read(user, noteId),
                 thenRemoved ? std::nullopt : std::optional<QJsonArray>(later));
    }
};

HL_REGISTER_TEST(NoteRecoveryTest);
#include "tst_note_recovery.moc"
