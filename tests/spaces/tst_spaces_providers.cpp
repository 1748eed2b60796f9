#include "backend/auth/auth_client.h"
#include "features/spaces/view_models/spaces_view_model.h"
#include "support/async_wait.h"
#include "support/backend/backend_failure.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/spaces/spaces_user.h"
#include "support/test_registry.h"

#include <QTest>

using hl::SpaceModel;
using hl::test::LocalBackend;
using hl::test::RefusedPrivilege;
using hl::test::SpacesUser;

namespace {

constexpr int liveTimeoutMs = 20000;

QStringList spaceIdsOf(const hl::AsyncValue<QList<SpaceModel>> &spaces)
{
    QStringList ids;
    if (!spaces.hasValue())
        return {QStringLiteral("<no list>")};
    for (const SpaceModel &space : spaces.value())
        ids.append(space.id);
    return ids;
}

} // namespace

// The view model and the live providers of spaces, over the local backend.
class SpacesProvidersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { LocalBackend::instance().reset(); }

    void theLiveListFollowsChanges()
    {
        SpacesUser alice(QStringLiteral("alice"));
        SpacesUser bob(QStringLiteral("bob"));
        hl::ProviderContainer &providers = alice.providers();
        const hl::Subscription watch = providers.watch(hl::spacesStreamProvider, [] {});
        QTRY_COMPARE_WITH_TIMEOUT(spaceIdsOf(providers.read(hl::spacesStreamProvider)), QStringList(),
                                  liveTimeoutMs);

        const QString open =
            bob.createSpace({.title = QStringLiteral("Open"), .visibility = QStringLiteral("public")});
        bob.createSpace({.title = QStringLiteral("Closed")});
        QTRY_COMPARE_WITH_TIMEOUT(spaceIdsOf(providers.read(hl::spacesStreamProvider)), QStringList{open},
                                  liveTimeoutMs);

        const QString own = alice.createSpace({.title = QStringLiteral("Mine")});
        QTRY_COMPARE_WITH_TIMEOUT(spaceIdsOf(providers.read(hl::spacesStreamProvider)), (QStringList{own, open}),
                                  liveTimeoutMs);
    }

    void listsFollowSignOutAndSignIn()
    {
        SpacesUser alice(QStringLiteral("alice"));
        SpacesUser bob(QStringLiteral("bob"));
        const QString alices = alice.createSpace({.title = QStringLiteral("Alice's")});
        const QString bobs = bob.createSpace({.title = QStringLiteral("Bob's")});
        hl::ProviderContainer &providers = alice.providers();
        const hl::Subscription stream = providers.watch(hl::spacesStreamProvider, [] {});
        const hl::Subscription model = providers.watch(hl::spacesProvider, [] {});
        QTRY_COMPARE_WITH_TIMEOUT(spaceIdsOf(providers.read(hl::spacesStreamProvider)), QStringList{alices},
                                  liveTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(spaceIdsOf(providers.read(hl::spacesProvider)), QStringList{alices},
                                  liveTimeoutMs);

        hl::test::waitFor(alice.client().auth().signOut());
        QTRY_COMPARE_WITH_TIMEOUT(spaceIdsOf(providers.read(hl::spacesStreamProvider)), QStringList(),
                                  liveTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(spaceIdsOf(providers.read(hl::spacesProvider)), QStringList(), liveTimeoutMs);

        // Another account on the same client: its own list, nothing of the previous user.
        hl::test::waitFor(alice.client().auth().signInWithPassword(QStringLiteral("bob@example.com"),
                                                                   QStringLiteral("password123")));
        QTRY_COMPARE_WITH_TIMEOUT(spaceIdsOf(providers.read(hl::spacesStreamProvider)), QStringList{bobs},
                                  liveTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(spaceIdsOf(providers.read(hl::spacesProvider)), QStringList{bobs},
                                  liveTimeoutMs);
    }

    void deleteSpaceTakesItOutAtOnceAndBringsItBackWhenRefused()
    {
        SpacesUser alice(QStringLiteral("alice"));
        const QString first = alice.createSpace({.title = QStringLiteral("First")});
        const QString second = alice.createSpace({.title = QStringLiteral("Second")});
        hl::ProviderContainer &providers = alice.providers();
        const hl::Subscription model = providers.watch(hl::spacesProvider, [] {});
        QTRY_COMPARE_WITH_TIMEOUT(spaceIdsOf(providers.read(hl::spacesProvider)), (QStringList{first, second}),
                                  liveTimeoutMs);

        {
            const RefusedPrivilege refused(QStringLiteral("execute"),
                                           QStringLiteral("function public.delete_space_complete(uuid)"));
            QCoro::Task<void> deletion = providers.notifier(hl::spacesProvider)->deleteSpace(first);
            QCOMPARE(spaceIdsOf(providers.read(hl::spacesProvider)), QStringList{second});
            QVERIFY(hl::test::failureOf(std::move(deletion)).has_value());
        }
        QCOMPARE(spaceIdsOf(providers.read(hl::spacesProvider)), (QStringList{first, second}));

        hl::test::waitFor(providers.notifier(hl::spacesProvider)->deleteSpace(first));
        QCOMPARE(spaceIdsOf(providers.read(hl::spacesProvider)), QStringList{second});
        QCOMPARE(LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from public.spaces")),
                 QStringLiteral("1"));
    }

    void theDetailOfASpaceEndsInAnErrorOnceItIsGone()
    {
        SpacesUser alice(QStringLiteral("alice"));
        const QString space = alice.createSpace({.title = QStringLiteral("Here")});
        hl::ProviderContainer &providers = alice.providers();
        const hl::Subscription watch = providers.watch(hl::spaceDetailStreamProvider(space), [] {});
        QTRY_VERIFY_WITH_TIMEOUT(providers.read(hl::spaceDetailStreamProvider(space)).hasValue(),
                                 liveTimeoutMs);
        QCOMPARE(providers.read(hl::spaceDetailStreamProvider(space)).value().title, QStringLiteral("Here"));

        const hl::SpaceUpdate update{.title = QStringLiteral("There"),
                                     .description = QString(),
                                     .visibility = QStringLiteral("private"),
                                     .category = QStringLiteral("기타")};
        hl::test::waitFor(providers.notifier(hl::spacesProvider)->updateSpace(space, update));
        QTRY_COMPARE_WITH_TIMEOUT(providers.read(hl::spaceDetailStreamProvider(space)).value().title,
                                  QStringLiteral("There"), liveTimeoutMs);

        LocalBackend::instance().sql(QStringLiteral("delete from public.spaces where id = $1"), {space});
        QTRY_VERIFY_WITH_TIMEOUT(providers.read(hl::spaceDetailStreamProvider(space)).hasError(),
                                 liveTimeoutMs);
    }

    void fileListsAreNewestFirstAndAFailureIsNoEmptyList()
    {
        SpacesUser alice(QStringLiteral("alice"));
        const QString space = alice.createSpace({.title = QStringLiteral("Docs")});
        alice.addFile(space, QStringLiteral("old"), QStringLiteral("old.txt"));
        alice.addFile(space, QStringLiteral("new"), QStringLiteral("new.pdf"));
        hl::ProviderContainer &providers = alice.providers();
        const QList<hl::SpaceFileInfo> files =
            hl::test::waitFor(providers.future(hl::spaceFileInfosProvider(space)));
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.first().fileId, QStringLiteral("new"));
        QCOMPARE(files.first().fileExt, QStringLiteral("pdf"));

        providers.invalidate(hl::spaceFileInfosProvider(space));
        const RefusedPrivilege refused(QStringLiteral("select"), QStringLiteral("public.space_files"));
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 hl::test::waitFor(providers.future(hl::spaceFileInfosProvider(space))));
    }
};

HL_REGISTER_TEST(SpacesProvidersTest);
#include "tst_spaces_providers.moc"
