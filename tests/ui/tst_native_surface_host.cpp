#include "support/test_registry.h"
#include "ui/native_surface_host.h"

#include <QLabel>
#include <QQuickWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

// A web view's own window lies over the place its host holds in the app's window, wherever that
// window stands on the screen; also once the view's GL widget turns up after the window was made,
// as a web page's does when it starts drawing.
class NativeSurfaceHostTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theSurfaceCoversItsHost_data()
    {
        QTest::addColumn<bool>("glWidgetComesLater");
        QTest::newRow("GL widget inside from the start") << false;
        QTest::newRow("GL widget added once shown") << true;
    }

    void theSurfaceCoversItsHost()
    {
        QFETCH(bool, glWidgetComesLater);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(40, 30, 10, 10);
        auto *content = new QWidget;
        new QVBoxLayout(content);
        content->layout()->addWidget(new QLabel(QStringLiteral("그림")));
        auto *host = new hl::NativeSurfaceHost(content);
        layout->addWidget(host);
        window.setGeometry(300, 200, 640, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        host->withOwnWindow([&] {
            content->layout()->addWidget(glWidgetComesLater
                                             ? static_cast<QWidget *>(new QLabel(QStringLiteral("웹")))
                                             : new QQuickWidget);
        });
        QVERIFY(host->hasOwnWindow());
        QVERIFY(QTest::qWaitForWindowExposed(content->window()));
        if (glWidgetComesLater) {
            content->layout()->addWidget(new QQuickWidget);
            QTest::qWait(50);
        }

        QTRY_VERIFY(content->window()->windowHandle());
        QWindow *outermost = content->window()->windowHandle();
        while (outermost->parent())
            outermost = outermost->parent();
        QCOMPARE(outermost, window.windowHandle());
        QTRY_COMPARE(content->window()->windowHandle()->mapToGlobal(QPoint(0, 0)),
                     host->mapToGlobal(QPoint(0, 0)));
        QTRY_COMPARE(content->window()->windowHandle()->size(), host->size());
        QVERIFY(content->window()->windowHandle()->isVisible());
    }
};

HL_REGISTER_TEST(NativeSurfaceHostTest);

#include "tst_native_surface_host.moc"
