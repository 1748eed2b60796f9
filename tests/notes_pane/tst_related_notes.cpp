/*
 * Checks which notes hl::_getRelatedNotes gives for a user and in what order. The user's own notes
 * come first, then the notes of others that a link leads to and that the user may read. Notes and
 * links are mostly written as plain SQL rows, and each test starts from a reset backend.
 */
#include "features/notes/view_models/note_related_notes.h"
#include "pane_fixture.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QTest>

using hl::test::LocalBackend;
using hl::test::PaneFixture;

namespace {

// One flag fills both is_shared and can_fork through $3, so a note that is not shared cannot be
// forked either. The new row's id comes back from the insert.
QString bobsNote(PaneFixture &fixture, const QString &title, bool shared)
{
    return LocalBackend::instance().sqlValue(
        QStringLiteral("insert into public.notes (title, creator_id, is_shared, can_fork, created_at) "
                       "values ($1, $2, $3, $3, now()) returning id"),
        {title, fixture.bob().id(), shared});
}

// The target is stored as given and need not be the id of a note, which a test below uses.
void link(const QString &source, const QString &target, const QString &creator)
{
    LocalBackend::instance().sql(QStringLiteral("insert into public.note_relations (source_note_id, "
                                                "target_note_id, creator_id) values ($1, $2, $3)"),
                                 {source, target, creator});
}

QStringList titles(const QList<hl::NoteModel> &notes)
{
    QStringList list;
    for (const hl::NoteModel &note : notes)
        list.append(note.title);
    return list;
}

} // namespace

class RelatedNotesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { LocalBackend::instance().reset(); }

    void ownNotesThenReachableOthers()
    {
        PaneFixture fixture;
        const QString first = fixture.aliceNote({QStringLiteral("첫 노트")}, false);
        const QString second = fixture.aliceNote({QStringLiteral("둘째 노트")}, false);
        // The fixture dates every note alike; the list is oldest first.
        LocalBackend::instance().sql(
            QStringLiteral("update public.notes set created_at = created_at + interval '1 minute' where id = $1"),
            {second});
        const QString shared = bobsNote(fixture, QStringLiteral("공개 노트"), true);
        const QString hidden = bobsNote(fixture, QStringLiteral("비공개 노트"), false);
        // Shared and readable, but no link leads to it, so it must stay out of the list.
        bobsNote(fixture, QStringLiteral("연결 없는 노트"), true);
        const QString alice = fixture.alice().id();
        link(first, shared, alice);
        link(second, shared, alice); // reached twice, listed once
        link(first, hidden, alice);  // no longer readable: drops out
        // A target that is no note id must neither fail the lookup nor add an entry.
        link(first, QStringLiteral("canvas-7"), alice);
        // The second note is already listed as Alice's own; being linked as well must not list it
        // again.
        link(first, second, alice);

        const QList<hl::NoteModel> notes =
            hl::test::waitFor(hl::_getRelatedNotes(fixture.alice().repository(), alice));
        QCOMPARE(titles(notes), QStringList({QStringLiteral("첫 노트"), QStringLiteral("둘째 노트"),
                                             QStringLiteral("공개 노트")}));
    }

    void noNotesGiveNothing()
    {
        PaneFixture fixture;
        QVERIFY(hl::test::waitFor(hl::_getRelatedNotes(fixture.bob().repository(), fixture.bob().id()))
                    .isEmpty());
    }
};

HL_REGISTER_TEST(RelatedNotesTest);
#include "tst_related_notes.moc"
