/*
 * Checks a stack of pages laid as child widgets over a base widget. A pushed page covers the base
 * and fades in, a popped page hides at once and is deleted later, and deleting the base takes its
 * pages along. Each test builds its own base.
 */
#include "features/accounts/views/page_stack.h"
#include "support/test_registry.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QTest>

using hl::PageStack;

class PageStackTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pagesCoverTheRoutePageAndFadeIn()
    {
        QWidget base;
        base.resize(800, 600);
        base.show();
        QVERIFY(QTest::qWaitForWindowExposed(&base));
        auto *first = new QWidget;
        PageStack::push(&base, first);
        QCOMPARE(first->parentWidget(), &base);
        QCOMPARE(first->geometry(), base.rect());
        QVERIFY(first->isVisible());
        auto *fade = qobject_cast<QGraphicsOpacityEffect *>(first->graphicsEffect());
        QVERIFY(fade);
        // Read before the event loop runs again, while the fade is still below full opacity; the
        // effect is later removed, not left at 1.
        QVERIFY(fade->opacity() < 1);
        QTRY_VERIFY(!first->graphicsEffect());

        // A page pushed from a pushed page (or from a widget inside one) joins the same stack.
        auto *inner = new QWidget(first);
        auto *second = new QWidget;
        PageStack::push(inner, second);
        QCOMPARE(second->parentWidget(), &base);
        QCOMPARE(PageStack::pagesOn(&base), QList<QWidget *>({first, second}));

        base.resize(900, 700);
        // Compared without waiting, so both pages, the covered one too, have to follow the resize
        // at once.
        QCOMPARE(second->geometry(), QRect(0, 0, 900, 700));
        QCOMPARE(first->geometry(), QRect(0, 0, 900, 700));
    }

    void popShowsThePageBelowAgain()
    {
        QWidget base;
        base.show();
        QVERIFY(QTest::qWaitForWindowExposed(&base));
        QPointer<QWidget> first = new QWidget;
        QPointer<QWidget> second = new QWidget;
        PageStack::push(&base, first);
        PageStack::push(first, second);

        QVERIFY(PageStack::pop(second));
        QVERIFY(!second->isVisible());
        QCOMPARE(PageStack::pagesOn(&base), QList<QWidget *>({first.data()}));
        // The hidden page still exists for a while, so the QPointer is polled until it turns null.
        QTRY_VERIFY(!second);
        QVERIFY(first->isVisible());
        // The route's own page is not on a stack.
        QVERIFY(!PageStack::pop(&base));
    }

    void pagesGoWithTheRoutePage()
    {
        auto *base = new QWidget;
        QPointer<QWidget> page = new QWidget;
        PageStack::push(base, page);
        // This base is never shown, so the clean-up cannot depend on visibility.
        delete base;
        QVERIFY(!page);
    }
};

HL_REGISTER_TEST(PageStackTest);
#include "tst_page_stack.moc"
