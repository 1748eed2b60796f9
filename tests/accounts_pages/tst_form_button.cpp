/*
 * Checks the wizard's form button on its own, without a session or a backend. The disabled look is
 * separate from Qt's enabled state: setDisabledLook() starts a fade, disabledness() tells how far
 * it has come from 0 to 1, and isChangingLook() tells whether it still runs. Colours are therefore
 * compared only after the fade has ended.
 */
#include "features/accounts/views/form_button.h"
#include "support/test_registry.h"
#include "ui/theme_colors.h"

#include <QSignalSpy>
#include <QTest>

using hl::FormButton;

class FormButtonTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void looks_data()
    {
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("label");
        QTest::addRow("enabled") << false << QColor(hl::theme::lightBlue) << QColor(Qt::white);
        QTest::addRow("disabled") << true << QColor(hl::theme::grey) << QColor(0x61, 0x61, 0x61);
    }

    void looks()
    {
        QFETCH(bool, disabled);
        QFETCH(QColor, background);
        QFETCH(QColor, label);
        FormButton button;
        button.setDisabledLook(disabled);
        QTRY_VERIFY(!button.isChangingLook());
        // rgb() reduces both colours to eight bits a channel, so tiny differences left by blending
        // do not count.
        QCOMPARE(button.backgroundColour().rgb(), background.rgb());
        QCOMPARE(button.labelColour().rgb(), label.rgb());
        QCOMPARE(button.size(), QSize(250, 45));
        QCOMPARE(button.text(), QStringLiteral("Next"));
    }

    void changeOfLookFadesThroughBetweenColours()
    {
        FormButton button;
        button.setDisabledLook(true);
        QVERIFY(button.isChangingLook());
        // A value strictly between the two ends proves a gradual change; a jump from 0 to 1 would
        // never satisfy this.
        QTRY_VERIFY(button.disabledness() > 0 && button.disabledness() < 1);
        QTRY_VERIFY(!button.isChangingLook());
        QCOMPARE(button.disabledness(), 1.0);

        // Back midway through: it turns from where it is.
        button.setDisabledLook(false);
        // Starts from the fully disabled look, so the first value below 1 shows that the way back
        // has begun.
        QTRY_VERIFY(button.disabledness() < 1);
        QVERIFY(button.isChangingLook());
        QTRY_COMPARE(button.disabledness(), 0.0);
    }

    // The page decides whether a click acts: the disabled look still reports it.
    void reportsClicksInBothLooks_data()
    {
        QTest::addColumn<bool>("disabled");
        QTest::addRow("enabled") << false;
        QTest::addRow("disabled") << true;
    }

    void reportsClicksInBothLooks()
    {
        QFETCH(bool, disabled);
        FormButton button;
        // Only the look changes here. A widget disabled through Qt would swallow the mouse click
        // and the spy would stay at 0.
        button.setDisabledLook(disabled);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QSignalSpy clicks(&button, &FormButton::clicked);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks.size(), 1);
    }
};

HL_REGISTER_TEST(FormButtonTest);
#include "tst_form_button.moc"
