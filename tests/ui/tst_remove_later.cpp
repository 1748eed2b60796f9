/*
 * Lets a button remove itself through hl::removeLater while its own click is still being
 * delivered, then looks at it at two moments: just after the click, and once the event loop has
 * run.
 */
#include "support/test_registry.h"
#include "ui/remove_later.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

// A widget rebuilt from its own click: gone from the page at once, deleted once the click is over.
class RemoveLaterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aWidgetLeavesNowAndIsDeletedLater()
    {
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        auto *button = new QPushButton(QStringLiteral("지우기"), &page);
        layout->addWidget(button);
        page.show();
        const QPointer<QPushButton> alive(button);
        bool aliveAfterRemoval = false;
        connect(button, &QPushButton::clicked, this, [&] {
            hl::removeLater(button);
            // A QPointer turns null when its object is destroyed, so this records whether the
            // button outlived the call inside its own handler.
            aliveAfterRemoval = alive;
        });

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(aliveAfterRemoval);
        QVERIFY(alive);
        QVERIFY(alive->isHidden());
        QVERIFY(!page.findChildren<QPushButton *>().contains(alive.data()));
        QCOMPARE(layout->count(), 0);
        // Deferred deletion needs a running event loop, which the retrying check provides.
        QTRY_VERIFY(!alive);
    }

    void nullIsNothing() { hl::removeLater(nullptr); }
};

HL_REGISTER_TEST(RemoveLaterTest);
#include "tst_remove_later.moc"
