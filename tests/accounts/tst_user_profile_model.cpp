/*
 * Checks how a profile is read from JSON, written back, copied and selected. Reading is lenient
 * about absent keys and strict about values of the wrong kind. Writing has to cover the full
 * column list, so that the map form and the list can't drift apart. The selection meant for other
 * users is held against the list of secret columns.
 */
#include "base/error/app_exception.h"
#include "features/accounts/models/user_columns.h"
#include "features/accounts/models/user_profile_model.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QTest>

using hl::UserProfileModel;

class UserProfileModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void absentKeysTakeTheirDefaults()
    {
        // With nothing but the id given, plain texts become empty, nullable columns become nullopt
        // and the flags become false.
        const UserProfileModel profile =
            UserProfileModel::fromJson({{QStringLiteral("id"), QStringLiteral("u1")}});
        QCOMPARE(profile.id, QStringLiteral("u1"));
        QCOMPARE(profile.email, QString());
        QCOMPARE(profile.userName, QString());
        QCOMPARE(profile.realName, std::nullopt);
        QCOMPARE(profile.avatarUrl, std::nullopt);
        QCOMPARE(profile.messageLockNumber, std::nullopt);
        QCOMPARE(profile.openaiApiKey, std::nullopt);
        QCOMPARE(profile.googleRefreshToken, std::nullopt);
        QVERIFY(!profile.hasAvatar && !profile.isOnline && !profile.hasBuyMeACoffee);
    }

    void valueOfTheWrongKindIsRefused_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("number as user name") << "user_name" << QJsonValue(7);
        QTest::newRow("number as nullable text") << "openai_api_key" << QJsonValue(1);
        // Text is not converted, even when it spells a boolean; the PIN given as "1234" below is
        // refused in the same way.
        QTest::newRow("text as flag") << "is_online" << QJsonValue(QStringLiteral("true"));
        QTest::newRow("fraction as PIN") << "message_lock_number" << QJsonValue(12.5);
        QTest::newRow("text as PIN") << "message_lock_number" << QJsonValue(QStringLiteral("1234"));
    }

    void valueOfTheWrongKindIsRefused()
    {
        QFETCH(QString, column);
        QFETCH(QJsonValue, value);
        try {
            // One key is enough, since absent ones are no error; the message has to name this very
            // column.
            UserProfileModel::fromJson({{column, value}});
            QFAIL("accepted");
        } catch (const hl::AppException &error) {
            QVERIFY2(error.message().contains(column), qPrintable(error.message()));
        }
    }

    void mapFormHasEveryColumnAndReadsBack()
    {
        UserProfileModel profile;
        profile.id = QStringLiteral("u1");
        profile.email = QStringLiteral("a@b.c");
        profile.userName = QStringLiteral("앨리스");
        // The text "undefined" is an ordinary value here and has to come back as that text, not as
        // nullopt.
        profile.avatarUrl = QStringLiteral("undefined");
        profile.openaiApiKey = QStringLiteral("undefined");
        profile.isOnline = true;
        profile.messageLockNumber = 4821;
        const QJsonObject map = profile.toJson();
        // Fields left unset count too: realName has no value, yet its key is in the map. A new
        // column changes this number.
        QCOMPARE(map.size(), 24);
        QStringList keys = hl::user_columns::all();
        // QJsonObject returns its keys sorted, so the column list has to be sorted before the two
        // can be equal.
        keys.sort();
        QCOMPARE(map.keys(), keys);
        QCOMPARE(UserProfileModel::fromJson(map), profile);
    }

    void copyWithKeepsWhatIsNotGiven()
    {
        UserProfileModel profile = UserProfileModel::empty();
        profile.googleRefreshToken = QStringLiteral("token");
        // Names a single field; the token, which is not named, has to survive the copy.
        const UserProfileModel copy = profile.copyWith({.hasGoogleCalendarEnabled = true});
        QVERIFY(copy.hasGoogleCalendarEnabled);
        QCOMPARE(copy.googleRefreshToken, QStringLiteral("token"));
        QCOMPARE(copy.copyWith({}), copy);
    }

    void otherUsersSelectionLeavesOutEverySecret()
    {
        const QStringList selected = hl::user_columns::publicSelection().split(QLatin1Char(','));
        // The count shows that no public column is missing, and the loop below that no secret one
        // has taken its place.
        QCOMPARE(selected.size(), 24 - hl::user_columns::secret().size());
        for (const QString &secret : hl::user_columns::secret())
            QVERIFY2(!selected.contains(secret), qPrintable(secret));
    }
};

HL_REGISTER_TEST(UserProfileModelTest);
#include "tst_user_profile_model.moc"
