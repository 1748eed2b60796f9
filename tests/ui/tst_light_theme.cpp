/*
 * Applies the light theme to the running application and reads back what it does to real widgets,
 * by grabbing them into images and comparing single pixels with the theme's colours. Line edits
 * are checked with and without focus, a dialog for its background, and the palette for its
 * selection colour. The theme is put on once before the tests and the former look is restored
 * after them.
 */
#include "support/test_registry.h"
#include "ui/confirm_delete_dialog.h"
#include "ui/light_theme.h"
#include "ui/theme_colors.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QTest>
#include <QVBoxLayout>

class LightThemeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // qApp is shared by the whole process, so its look is saved before the theme replaces it;
        // otherwise later tests in the same process would inherit the theme.
        m_palette = qApp->palette();
        m_styleSheet = qApp->styleSheet();
        hl::applyLightTheme(*qApp);
    }

    void cleanupTestCase()
    {
        qApp->setStyleSheet(m_styleSheet);
        qApp->setPalette(m_palette);
    }

    void underlinesLineEdits_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QColor>("underline");
        QTest::newRow("focused") << true << QColor(hl::theme::blue);
        QTest::newRow("not focused") << false << QColor(hl::theme::grey);
    }

    void underlinesLineEdits()
    {
        QFETCH(bool, focused);
        QFETCH(QColor, underline);

        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *edit = new QLineEdit(QStringLiteral("제목"));
        // Gives the focus somewhere else to go, so the "not focused" row tests an edit that really
        // lacks it.
        auto *other = new QLineEdit;
        layout->addWidget(edit);
        layout->addWidget(other);
        host.show();
        host.activateWindow();
        // A widget has keyboard focus only while its window is active, so hasFocus() below depends
        // on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&host));
        (focused ? edit : other)->setFocus();
        QTRY_VERIFY(edit->hasFocus() == focused);

        // The edit is transparent, so it is seen on its window.
        const QImage image = host.grab().toImage();
        const QRect box = edit->geometry();
        // QRect::bottom() is the last pixel row inside the edit, where the underline lies. The top
        // row must show the page colour, which rules out a full frame.
        QCOMPARE(image.pixelColor(box.center().x(), box.bottom()).rgb(), underline.rgb());
        QCOMPARE(image.pixelColor(box.center().x(), box.top()).rgb(),
                 QColor(hl::theme::pageBackground).rgb());
    }

    void dialogsSitOnLightGrey()
    {
        hl::ConfirmDeleteDialog dialog(QStringLiteral("삭제"), QStringLiteral("삭제할까요?"));
        dialog.show();
        const QImage image = dialog.grab().toImage();
        QCOMPARE(image.pixelColor(2, 2).rgb(), QColor(hl::theme::lightGrey).rgb());
    }

    void selectsInTranslucentBlue()
    {
        const QColor highlight = qApp->palette().color(QPalette::Highlight);
        QCOMPARE(highlight.rgb(), QColor(hl::theme::blue).rgb());
        // rgb() leaves the alpha out, so it is checked by itself: 77 of 255 is about 30 percent
        // opacity.
        QCOMPARE(highlight.alpha(), 77);
    }

private:
    QPalette m_palette;
    QString m_styleSheet;
};

HL_REGISTER_TEST(LightThemeTest);
#include "tst_light_theme.moc"
