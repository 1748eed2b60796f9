/*
 * Checks the state behind the anonymous switch: whether it is on, and which alias goes with it.
 * Each data row is a list of calls to `setAnonymous`, replayed in order on a fresh container,
 * followed by the state they must leave. The rule under test is that a call without a name keeps
 * the alias already there, while a call with one replaces it.
 */
#include "base/state/provider_container.h"
#include "features/board/view_models/anonymous_notifier.h"
#include "support/test_registry.h"

#include <QTest>

#include <optional>

namespace {

using Name = std::optional<QString>;

struct Step
{
    bool isAnonymous;
    // No value means the call gives no name, which differs from giving a blank one.
    Name name;
};

} // namespace

Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(Name)

class AnonymousStateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsOffWithoutAnAlias()
    {
        hl::ProviderContainer container;
        QCOMPARE(container.read(hl::anonymousProvider), hl::AnonymousState{});
        QVERIFY(!container.read(hl::anonymousProvider).isAnonymous);
        QVERIFY(!container.read(hl::anonymousProvider).name);
    }

    void setAnonymous_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<bool>("isAnonymous");
        QTest::addColumn<Name>("name");

        const QString alias = QStringLiteral("익명이");
        QTest::addRow("on with a name") << QList<Step>{{true, alias}} << true << Name(alias);
        QTest::addRow("off keeps the alias")
            << QList<Step>{{true, alias}, {false, std::nullopt}} << false << Name(alias);
        QTest::addRow("on without a name, the first time")
            << QList<Step>{{true, std::nullopt}} << true << Name();
        // The alias outlives the off step: on with a name, off, then on without a name ends with
        // the first name.
        QTest::addRow("on again without a name keeps the earlier alias")
            << QList<Step>{{true, alias}, {false, std::nullopt}, {true, std::nullopt}} << true << Name(alias);
        QTest::addRow("a new name replaces the alias")
            << QList<Step>{{true, alias}, {true, QStringLiteral("두번째")}} << true
            << Name(QStringLiteral("두번째"));
        QTest::addRow("blanks are an alias like any other")
            << QList<Step>{{true, QStringLiteral("  ")}} << true << Name(QStringLiteral("  "));
    }

    void setAnonymous()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(bool, isAnonymous);
        QFETCH(Name, name);

        hl::ProviderContainer container;
        int changes = 0;
        // The callback writes to `changes` by reference, so the counter is declared first and
        // outlives the subscription.
        const hl::Subscription watching = container.watch(hl::anonymousProvider, [&changes] { ++changes; });
        for (const Step &step : steps)
            container.notifier(hl::anonymousProvider)->setAnonymous(step.isAnonymous, step.name);

        const hl::AnonymousState state = container.read(hl::anonymousProvider);
        QCOMPARE(state.isAnonymous, isAnonymous);
        QCOMPARE(state.name, name);
        // At least one notification must arrive; the exact number is left open, since rows differ
        // in how many steps they take.
        QVERIFY(changes >= 1);
    }
};

HL_REGISTER_TEST(AnonymousStateTest);
#include "tst_anonymous_state.moc"
