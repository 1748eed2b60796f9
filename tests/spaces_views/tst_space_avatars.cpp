// Users in the space dialogs (card owners, the detail view's owner, member search hits) show the
// profile's picture when it has one on the web, and their initial while it loads or when it fails.
#include "base/state/provider_container.h"
#include "features/accounts/models/user_profile_model.h"
#include "features/spaces/views/member_hit_row.h"
#include "features/spaces/views/space_avatar.h"
#include "features/spaces/views/space_card_delegate.h"
#include "features/spaces/views/space_card_screen.h"
#include "features/spaces/views/space_cards_model.h"
#include "features/spaces/views/space_dialog.h"
#include "features/spaces/views/space_person_row.h"
#include "features/spaces/views/space_screen_dialog.h"
#include "features/spaces/views/space_tab_view.h"
#include "picker_fixture.h"
#include "support/backend/local_backend.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "support/web_fakes/fake_web_site.h"
#include "ui/richtext/image_store.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <memory>

using hl::SpaceAvatar;
using hl::SpaceCardsModel;
using hl::test::cardOf;
using hl::test::LocalBackend;
using hl::test::PickerFixture;
using hl::test::shownIn;

namespace {

// Upper bound for each wait on lists and pictures; the waits end as soon as their condition holds.
constexpr int avatarTimeoutMs = 20000;

// Encodes a plain 40 x 40 square in memory, so the tests need no image file. The buffer has to be
// open for writing before save() can put the PNG into the byte array.
QByteArray avatarPng(const QColor &colour)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Sets the flag together with the address, because an address alone is ignored while has_avatar is
// false. The tests call this before they open a dialog, so the profile already has its picture
// when it is first read.
void setAvatarPicture(const QString &userId, const QString &url)
{
    LocalBackend::instance().sql(
        QStringLiteral("update public.users set has_avatar = true, avatar_url = $1 where id = $2"),
        {url, userId});
}

// Counts the requests for exactly this path, which lets a test tell a cached picture from one
// downloaded again.
int avatarRequests(const hl::test::FakeWebSite &site, const QString &path)
{
    int count = 0;
    for (const hl::test::RecordedRequest &request : site.requests())
        count += request.path == path ? 1 : 0;
    return count;
}

// The letter of the detail view's owner row once it is on screen with its picture, or empty. Looked
// up afresh each time: the view rebuilds its rows when the space's stream answers again, and a new row
// is shown a pass after it is made.
QString shownOwnerLetter(const hl::SpaceCardScreen &details)
{
    for (const hl::SpacePersonRow *row : details.findChildren<hl::SpacePersonRow *>()) {
        // isVisible() also needs every parent to be shown, so a row that was just made and not yet
        // displayed is passed over. The caller then polls again.
        if (row->isVisible() && row->avatar()->showsPicture())
            return row->avatarText();
    }
    return {};
}

} // namespace

class SpaceAvatarsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the two profile fields and the address that may be loaded from them; an empty
    // result means that the initial is shown.
    void pictureAddresses_data()
    {
        QTest::addColumn<bool>("hasAvatar");
        QTest::addColumn<QString>("avatarUrl");
        QTest::addColumn<QString>("shown");
        const QString web = QStringLiteral("https://cdn.example/avatar_1.png");
        QTest::addRow("https") << true << web << web;
        QTest::addRow("http") << true << QStringLiteral("http://cdn.example/a.png")
                              << QStringLiteral("http://cdn.example/a.png");
        // The flag decides first: an address that would do by itself is dropped when the profile
        // says it has no picture.
        QTest::addRow("has_avatar false") << false << web << QString();
        // A piece of text without a scheme, not a missing value, so a test for emptiness alone
        // would let it through.
        QTest::addRow("undefined") << true << QStringLiteral("undefined") << QString();
        QTest::addRow("empty") << true << QString() << QString();
        // This row and the next two show that only http and https are accepted: a bare path, a
        // file address and an ftp address all give no picture.
        QTest::addRow("local path") << true << QStringLiteral("/home/minji/.ssh/id_rsa") << QString();
        QTest::addRow("file url") << true << QStringLiteral("file:///etc/passwd") << QString();
        QTest::addRow("other scheme") << true << QStringLiteral("ftp://cdn.example/a.png") << QString();
        // The scheme is right but the part between the slashes is empty, so the host has to be
        // checked as well.
        QTest::addRow("no host") << true << QStringLiteral("https:///a.png") << QString();
    }

    void pictureAddresses()
    {
        QFETCH(bool, hasAvatar);
        QFETCH(QString, avatarUrl);
        QFETCH(QString, shown);
        // Starting from the empty profile leaves the two fields under test as the only ones that
        // differ between rows.
        hl::UserProfileModel profile = hl::UserProfileModel::empty();
        profile.hasAvatar = hasAvatar;
        profile.avatarUrl = avatarUrl;
        QCOMPARE(SpaceAvatar::pictureUrlOf(profile), shown);
    }

    // Pictures served on loopback: the owner's arrives once and is drawn on every card and in the
    // detail view; another's that fails leaves the initial.
    void picturesOfOwnersAndMembers()
    {
        PickerFixture fixture;
        hl::test::FakeWebSite site;
        site.setPage(QStringLiteral("/minji.png"), avatarPng(QColor(0x2E, 0x7D, 0x32)), "image/png");
        setAvatarPicture(fixture.me().id(), site.url(QStringLiteral("/minji.png")).toString());
        // No page is set for this path on the site, so the request for it is made but brings no
        // picture.
        setAvatarPicture(fixture.other().id(), site.url(QStringLiteral("/gone.png")).toString());
        const QString first = fixture.me().createSpace({.title = QStringLiteral("연구 자료")});
        const QString second = fixture.me().createSpace({.title = QStringLiteral("회의록")});
        // Made public and given a category so that minji, who is not its owner, finds it on the
        // tab with index 2.
        const QString law = fixture.other().createSpace({.title = QStringLiteral("판례 모음"),
                                                         .visibility = QStringLiteral("public"),
                                                         .category = QStringLiteral("법률")});

        hl::SpaceScreenDialog *picker = fixture.openPicker();
        // The first tab lists the user's own spaces, so two are expected although three exist.
        QTRY_COMPARE_WITH_TIMEOUT(shownIn(*picker, 0).size(), 2, avatarTimeoutMs);
        const hl::SpaceCardDelegate &ownCards = *picker->tabView(0)->cardDelegate();
        for (const QString &id : {first, second}) {
            // The card is looked up again on each poll, since an index taken once could go stale
            // when the list is refreshed.
            QTRY_VERIFY_WITH_TIMEOUT(!ownCards.ownerPicture(cardOf(*picker, 0, id)).isNull(),
                                     avatarTimeoutMs);
            // The letter stays available from the model even when a picture is drawn; it is the
            // first letter of minji in upper case.
            QCOMPARE(cardOf(*picker, 0, id).data(SpaceCardsModel::OwnerLetterRole).toString(),
                     QStringLiteral("M"));
        }
        // Cached by address: two cards, one download.
        QCOMPARE(avatarRequests(site, QStringLiteral("/minji.png")), 1);
        const QString problem = hl::test::checkedScreenshot(
            *picker, QStringLiteral("space_picker_avatars.png"), QStringLiteral("공간 만들기"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        const hl::SpaceCardDelegate &sharedCards = *picker->tabView(2)->cardDelegate();
        // The owner's name arrives after the card does. Once it is there, the profile has been
        // read and its picture address is known.
        QTRY_COMPARE_WITH_TIMEOUT(cardOf(*picker, 2, law).data(SpaceCardsModel::OwnerNameRole).toString(),
                                  QStringLiteral("junho"), avatarTimeoutMs);
        // This shows only that the request reached the site. The answer may still be under way, so
        // the next wait looks at the store's own status.
        QTRY_COMPARE_WITH_TIMEOUT(avatarRequests(site, QStringLiteral("/gone.png")), 1, avatarTimeoutMs);
        // The download has ended as a failure: from then on the card keeps the letter.
        const std::shared_ptr<hl::richtext::ImageStore> pictures =
            fixture.me().providers().read(hl::richtext::imageStoreProvider);
        const QString gone = site.url(QStringLiteral("/gone.png")).toString();
        QTRY_VERIFY_WITH_TIMEOUT(pictures->picture(gone).status == hl::richtext::ImageStore::Status::Failed,
                                 avatarTimeoutMs);
        // Checked after the failure has settled: a null picture earlier could have meant that the
        // download was still running.
        QVERIFY(sharedCards.ownerPicture(cardOf(*picker, 2, law)).isNull());
        QCOMPARE(cardOf(*picker, 2, law).data(SpaceCardsModel::OwnerLetterRole).toString(),
                 QStringLiteral("J"));

        auto *details = new hl::SpaceCardScreen(fixture.me().providers(), picker, first);
        // With this attribute close() only schedules the deletion, which the event loop then
        // carries out.
        details->setAttribute(Qt::WA_DeleteOnClose);
        details->show();
        QTRY_COMPARE_WITH_TIMEOUT(shownOwnerLetter(*details), QStringLiteral("M"), avatarTimeoutMs);
        details->close();
        // Deleted here and not left to the window, because the site is declared after the fixture
        // and would be gone before the fixture's window is destroyed.
        delete picker;
    }

    void memberHitsShowPictures()
    {
        PickerFixture fixture;
        hl::test::FakeWebSite site;
        site.setPage(QStringLiteral("/junho.png"), avatarPng(QColor(0x15, 0x65, 0xC0)), "image/png");
        setAvatarPicture(fixture.other().id(), site.url(QStringLiteral("/junho.png")).toString());
        hl::SpaceDialog dialog(fixture.me().providers(), &fixture.window(), {});
        dialog.show();
        auto *visibility = dialog.findChild<QComboBox *>(QStringLiteral("spaceVisibilityField"));
        // The member search is used in its members-only setting, so this is chosen before anything
        // is typed. findData() turns the stored value into the index that the box needs.
        visibility->setCurrentIndex(visibility->findData(hl::SpaceDialog::membersOnlyVisibility));
        // Typed key by key, so the field's edit signals fire as they do for a user. "jun" is the
        // start of junho, the only other user.
        QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("spaceMemberSearch")),
                         QStringLiteral("jun"));
        hl::MemberHitRow *hit = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((hit = dialog.findChild<hl::MemberHitRow *>()) != nullptr, avatarTimeoutMs);
        // The row appears with its letter first and the picture follows, so finding the row is not
        // enough. The letter checked afterwards remains readable behind the picture.
        QTRY_VERIFY_WITH_TIMEOUT(hit->avatar()->showsPicture(), avatarTimeoutMs);
        QCOMPARE(hit->avatarText(), QStringLiteral("J"));
    }
};

HL_REGISTER_TEST(SpaceAvatarsTest);

#include "tst_space_avatars.moc"
