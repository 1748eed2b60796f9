#include "support/test_registry.h"
#include "support/window_system/xtest_input.h"
#include "ui/native_surface_host.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QQuickWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

// A page in a native surface of its own (as the drawing and the mind map are) takes the keyboard from
// a click, and gives it back when the user clicks outside it.
class SurfaceKeysTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The keys go where the user clicked: into a field of the surface, and back to the outer window's
    // field once that is clicked, as the window system's pointer and keyboard send them.
    void keysGoWhereTheUserClicked()
    {
        hl::test::XTestInput input;
        QVERIFY(input.isOpen());
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *outerField = new QLineEdit;
        layout->addWidget(outerField);
        auto *content = new QWidget;
        auto *contentLayout = new QVBoxLayout(content);
        auto *innerField = new QLineEdit;
        contentLayout->addWidget(innerField);
        auto *host = new hl::NativeSurfaceHost(content);
        layout->addWidget(host, 1);
        window.setGeometry(200, 150, 640, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        host->withOwnWindow([&] { contentLayout->addWidget(new QQuickWidget); });
        QVERIFY(QTest::qWaitForWindowExposed(content->window()));
        QTRY_COMPARE(content->window()->windowHandle()->mapToGlobal(QPoint(0, 0)),
                     host->mapToGlobal(QPoint(0, 0)));

        input.click(*outerField, outerField->rect().center());
        QTRY_COMPARE(QGuiApplication::focusWindow(), window.windowHandle());
        input.type(QStringLiteral("one"));
        QTRY_COMPARE(outerField->text(), QStringLiteral("one"));

        input.click(*innerField, innerField->rect().center());
        QTRY_COMPARE(QGuiApplication::focusWindow(), content->window()->windowHandle());
        input.type(QStringLiteral("two"));
        QTRY_COMPARE(innerField->text(), QStringLiteral("two"));
        QCOMPARE(outerField->text(), QStringLiteral("one"));

        input.click(*outerField, outerField->rect().center());
        QTRY_COMPARE(QGuiApplication::focusWindow(), window.windowHandle());
        input.type(QStringLiteral("three"));
        QTRY_COMPARE(outerField->text(), QStringLiteral("onethree"));
        QCOMPARE(innerField->text(), QStringLiteral("two"));
    }
};

HL_REGISTER_TEST(SurfaceKeysTest);

#include "tst_surface_keys.moc"
