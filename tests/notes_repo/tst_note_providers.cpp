/*
 * Watches the fork, relation and quote providers while the rows under them change. The first two
 * are live: a test subscribes, changes rows through a repository or by SQL, and polls until the
 * provider shows the change. The quote count is read once as a future and moves only after an
 * invalidate. Alice and Bob have separate provider containers, so the tests can also tell whose
 * rows a provider takes in.
 */
#include "backend/backend_exception.h"
#include "features/notes/models/note_relation_model.h"
#include "features/notes/view_models/note_view_model.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/notes/notes_user.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using hl::NoteModel;
using hl::NoteRelationModel;
using hl::test::LocalBackend;
using hl::test::NotesUser;

namespace {

// An upper limit and not a fixed wait: the QTRY macros poll and go on as soon as the condition
// holds. It is longer than Qt's default of five seconds.
constexpr int liveTimeoutMs = 20000;

// The text is the title and a line end, so the title "Recipe" gives one insert of "Recipe\n".
// Sharing and forking are both on, because the tests let the other user read, fork and link these
// notes. Returns the stored id.
QString insertSharedNote(NotesUser &owner, const QString &title)
{
    const NoteModel note{.id = std::nullopt,
                         .title = title,
                         .content =
                             QJsonArray{QJsonObject{{QStringLiteral("insert"), QString(title + u'\n')}}},
                         .creatorId = owner.id(),
                         .isShared = true,
                         .canFork = true,
                         .createdAt = QDateTime::currentDateTime()};
    return hl::test::waitFor(owner.repository().insertNote(note));
}

// Writes the link through the creator's own repository with the creator's own id.
void link(NotesUser &creator, const QString &source, const QString &target)
{
    hl::test::waitFor(creator.repository().createNoteRelation(NoteRelationModel{
        .id = std::nullopt, .sourceNoteId = source, .targetNoteId = target, .creatorId = creator.id()}));
}

} // namespace

// The notes providers that follow forks and links, against the local backend's rows.
class NoteProvidersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { LocalBackend::instance().reset(); }

    void forkEndsWithForkNotFound()
    {
        NotesUser alice(QStringLiteral("alice"));
        NotesUser bob(QStringLiteral("bob"));
        const QString noteId = insertSharedNote(alice, QStringLiteral("Recipe"));
        // Bob reads the note himself, since createFork takes the whole note and not just its id.
        const NoteModel note = hl::test::waitFor(bob.repository().getNote(noteId));
        const QString forkId = hl::test::waitFor(bob.repository().createFork(note, bob.id(), noteId));
        hl::ProviderContainer &providers = bob.providers();

        const hl::Subscription fork = providers.watch(hl::selectedForkProvider(forkId), [] {});
        QTRY_VERIFY_WITH_TIMEOUT(providers.read(hl::selectedForkProvider(forkId)).hasValue(), liveTimeoutMs);
        QCOMPARE(providers.read(hl::selectedForkProvider(forkId)).value().title, QStringLiteral("Recipe"));

        // Deleted by SQL and not through Bob's repository, so the provider can learn of it only
        // from the backend.
        LocalBackend::instance().sql(QStringLiteral("delete from public.note_forks where id = $1"), {forkId});
        QTRY_VERIFY_WITH_TIMEOUT(providers.read(hl::selectedForkProvider(forkId)).hasError(), liveTimeoutMs);
        QCOMPARE(providers.read(hl::selectedForkProvider(forkId)).errorText(),
                 QStringLiteral("Fork not found"));

        // Looked up again once gone, it says the same at once.
        providers.invalidate(hl::selectedForkProvider(forkId));
        QTRY_VERIFY_WITH_TIMEOUT(providers.read(hl::selectedForkProvider(forkId)).hasError(), liveTimeoutMs);
        QCOMPARE(providers.read(hl::selectedForkProvider(forkId)).errorText(),
                 QStringLiteral("Fork not found"));
    }

    void relationsFollowTheUsersOwnLinks()
    {
        NotesUser alice(QStringLiteral("alice"));
        NotesUser bob(QStringLiteral("bob"));
        const QString target = insertSharedNote(alice, QStringLiteral("target"));
        const QString source = insertSharedNote(bob, QStringLiteral("source"));
        hl::ProviderContainer &providers = bob.providers();
        // Writes each link as "source>target". A state without a value gives "<no list>", so a
        // provider that is loading or has failed cannot pass for one with an empty list.
        const auto targets = [&] {
            const auto state = providers.read(hl::noteRelationsProvider(bob.id()));
            QStringList out;
            if (state.hasValue()) {
                for (const NoteRelationModel &relation : state.value())
                    out << relation.sourceNoteId + u'>' + relation.targetNoteId;
            }
            return state.hasValue() ? out : QStringList{QStringLiteral("<no list>")};
        };
        const hl::Subscription relations = providers.watch(hl::noteRelationsProvider(bob.id()), [] {});
        // Waits for the first, empty list, so that the links below arrive as changes to a loaded
        // provider.
        QTRY_COMPARE_WITH_TIMEOUT(targets(), QStringList(), liveTimeoutMs);

        link(bob, source, target);
        // Joins the same two notes the other way round, but Alice made it, so Bob's list must stay
        // at one entry.
        link(alice, target, source);
        QTRY_COMPARE_WITH_TIMEOUT(targets(), QStringList{source + u'>' + target}, liveTimeoutMs);

        LocalBackend::instance().sql(
            QStringLiteral("delete from public.note_relations where creator_id = $1"), {bob.id()});
        QTRY_COMPARE_WITH_TIMEOUT(targets(), QStringList(), liveTimeoutMs);
    }

    // Only links that point at the note count, whoever made them. Of the three links, two point at
    // target and one at other, and the link from target to other adds nothing to target's count.
    void quotesCountTheLinksToTheNote()
    {
        NotesUser alice(QStringLiteral("alice"));
        NotesUser bob(QStringLiteral("bob"));
        const QString target = insertSharedNote(alice, QStringLiteral("target"));
        const QString other = insertSharedNote(alice, QStringLiteral("other"));
        const QString source = insertSharedNote(bob, QStringLiteral("source"));
        hl::ProviderContainer &providers = alice.providers();
        QCOMPARE(hl::test::waitFor(providers.future(hl::noteQuotesProvider(target))), 0);

        link(bob, source, target);
        link(alice, other, target);
        link(alice, target, other);
        // Read once: the count stays until the provider is invalidated.
        QCOMPARE(hl::test::waitFor(providers.future(hl::noteQuotesProvider(target))), 0);
        // Only target's count is dropped. The count for other is first read below, after the links
        // were made, so it is right without an invalidate.
        providers.invalidate(hl::noteQuotesProvider(target));
        QCOMPARE(hl::test::waitFor(providers.future(hl::noteQuotesProvider(target))), 2);
        QCOMPARE(hl::test::waitFor(providers.future(hl::noteQuotesProvider(other))), 1);
    }

    // A count the backend refuses is the provider's error, not a count of 0.
    void quotesThatCannotBeCountedAreAnError()
    {
        NotesUser alice(QStringLiteral("alice"));
        const QString target = insertSharedNote(alice, QStringLiteral("target"));
        hl::ProviderContainer &providers = alice.providers();
        // Made after the note is stored and held to the end of the test, so that both the read
        // through the future and the look at the state fall under the refusal.
        const hl::test::RefusedPrivilege refused(QStringLiteral("select"),
                                                 QStringLiteral("public.note_relations"));
        const auto count = [&] {
            return hl::test::waitFor(providers.future(hl::noteQuotesProvider(target)));
        };
        QVERIFY_THROWS_EXCEPTION(hl::backend::BackendException, count());
        // The failure is thrown to whoever waits on the future and is also kept in the provider's
        // state.
        QVERIFY(providers.read(hl::noteQuotesProvider(target)).hasError());
    }
};

HL_REGISTER_TEST(NoteProvidersTest);
#include "tst_note_providers.moc"
