#include "features/shell/views/extension_screen.h"
#include "support/test_registry.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Text arrives the way a Korean input method delivers it: committed strings, not key codes.
void typeText(QWidget *widget, const QString &text)
{
    QInputMethodEvent typing;
    typing.setCommitString(text);
    QCoreApplication::sendEvent(widget, &typing);
}

// What a user could see change: every widget's class, name, visibility, geometry and text.
QStringList snapshot(const QWidget &root)
{
    QStringList lines;
    for (const QWidget *widget : root.findChildren<QWidget *>()) {
        QString text;
        if (auto *button = qobject_cast<const QAbstractButton *>(widget))
            text = button->text();
        lines << QStringLiteral("%1 %2 %3 %4,%5 %6x%7 %8")
                     .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                     .arg(widget->isVisible())
                     .arg(widget->x())
                     .arg(widget->y())
                     .arg(widget->width())
                     .arg(widget->height())
                     .arg(text);
    }
    return lines;
}

} // namespace

class ExtensionScreenTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void typingAndPressingPlusChangeNothing()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *screen = new hl::ExtensionScreen(&window);
        layout->addWidget(screen);
        window.resize(1150, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList before = snapshot(window);
        const QString title = window.windowTitle();

        typeText(screen->searchField(), QStringLiteral("플러그인 검색"));
        QTest::keyClick(screen->searchField(), Qt::Key_Return);
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        QCoreApplication::processEvents();

        QCOMPARE(screen->searchField()->text(), QStringLiteral("플러그인 검색"));
        QCOMPARE(snapshot(window), before);
        QCOMPARE(window.windowTitle(), title);
    }

    void appBarIsATenthOfTheWindowAndPlusSitsBottomRight_data()
    {
        QTest::addColumn<QSize>("windowSize");
        QTest::addRow("minimum window") << QSize(1150, 600);
        QTest::addRow("tall window") << QSize(1400, 1000);
    }

    void appBarIsATenthOfTheWindowAndPlusSitsBottomRight()
    {
        QFETCH(QSize, windowSize);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(70, 0, 0, 0); // room for a navigation rail beside the page
        auto *screen = new hl::ExtensionScreen(&window);
        layout->addWidget(screen);
        window.resize(windowSize);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QWidget *appBar = screen->findChild<QWidget *>(QStringLiteral("extensionAppBar"));
        QTRY_COMPARE(appBar->height(), windowSize.height() / 10);
        QVERIFY(appBar->geometry().contains(screen->searchField()->geometry().center()));
        const QRect plus = screen->addButton()->geometry();
        QVERIFY(screen->rect().contains(plus));
        QVERIFY(plus.right() > screen->width() - 40 && plus.bottom() > screen->height() - 40);
        QCOMPARE(screen->addButton()->text(), QStringLiteral("+"));
    }
};

HL_REGISTER_TEST(ExtensionScreenTest);
#include "tst_extension_screen.moc"
