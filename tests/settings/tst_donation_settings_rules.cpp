/*
 * Feeds pairs of an on/off switch and an account name to donationSettingsProblem and compares the
 * message it returns, where an empty expected text stands for no problem.
 */
#include "features/settings/view_models/donation_settings_rules.h"
#include "support/test_registry.h"

#include <QTest>

// Which donation settings may be saved.
class DonationSettingsRulesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void problems_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("problem");
        const QString missing = QStringLiteral("Buy Me A Coffee 계정명을 입력해주세요.");
        const QString characters =
            QStringLiteral("계정명은 영문, 숫자, 밑줄(_), 하이픈(-)으로만 입력해주세요.");
        // The name breaks the character rule, yet while donations are off it is not held against
        // the user.
        QTest::newRow("off, whatever the name") << false << QStringLiteral("../x?y") << QString();
        QTest::newRow("on, a name") << true << QStringLiteral("minji_kim-01") << QString();
        // Blanks around a name are tolerated, while the blank inside "min ji" below is refused.
        QTest::newRow("on, blanks around a name") << true << QStringLiteral("  minji  ") << QString();
        QTest::newRow("on, empty") << true << QString() << missing;
        // Blanks alone count as a missing name, not as wrong characters.
        QTest::newRow("on, blanks only") << true << QStringLiteral("   ") << missing;
        QTest::newRow("a path") << true << QStringLiteral("someone/else") << characters;
        QTest::newRow("the parent folder") << true << QStringLiteral("..") << characters;
        QTest::newRow("a query") << true << QStringLiteral("me?ref=1") << characters;
        QTest::newRow("a blank inside") << true << QStringLiteral("min ji") << characters;
        QTest::newRow("Korean") << true << QStringLiteral("민지") << characters;
    }

    void problems()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, name);
        QFETCH(QString, problem);
        // No problem comes back as an empty optional, which value_or turns into the empty text of
        // the passing rows.
        QCOMPARE(hl::donationSettingsProblem(enabled, name).value_or(QString()), problem);
    }
};

HL_REGISTER_TEST(DonationSettingsRulesTest);
#include "tst_donation_settings_rules.moc"
