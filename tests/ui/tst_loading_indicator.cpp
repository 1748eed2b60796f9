/*
 * Checks where the loading spinner sits, when it runs and what it paints. CustomLoadingIndicator
 * is the widget placed in a layout; it holds an ActivitySpinner and keeps it centred in whatever
 * space it is given. The animation must follow the indicator's visibility, and the spinner alone
 * is rendered into an image whose painted pixels are counted.
 */
#include "support/test_registry.h"
#include "ui/activity_spinner.h"
#include "ui/custom_loading_indicator.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

class LoadingIndicatorTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void spinnerIsCentredInItsSpace_data()
    {
        QTest::addColumn<QSize>("space");
        QTest::addColumn<bool>("withNeighbour");
        QTest::newRow("whole window") << QSize(1150, 600) << false;
        QTest::newRow("small list cell") << QSize(120, 40) << false;
        QTest::newRow("exactly its size") << QSize(24, 24) << false;
        QTest::newRow("beside a label") << QSize(300, 200) << true;
    }

    void spinnerIsCentredInItsSpace()
    {
        QFETCH(QSize, space);
        QFETCH(bool, withNeighbour);

        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        // Without margins the indicator fills the whole host when it is alone, and the 24 by 24
        // row has no pixel to spare.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        if (withNeighbour)
            layout->addWidget(new QLabel(QStringLiteral("제목")));
        auto *indicator = new hl::CustomLoadingIndicator;
        layout->addWidget(indicator);
        host.setFixedSize(space);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        const QRect given = indicator->geometry();
        // mapTo() turns the spinner's origin into host coordinates, the same system as the
        // indicator's geometry, so the two rectangles can be compared.
        const QRect box(indicator->spinner()->mapTo(&host, QPoint(0, 0)), indicator->spinner()->size());
        QCOMPARE(box.size(), QSize(24, 24));
        // One pixel of slack, since an odd remainder cannot be split evenly between two sides.
        QVERIFY2(qAbs(box.center().x() - given.center().x()) <= 1, "not centred across");
        QVERIFY2(qAbs(box.center().y() - given.center().y()) <= 1, "not centred down");
        if (!withNeighbour)
            QCOMPARE(given, host.rect());
    }

    void animatesOnlyWhileShown()
    {
        hl::CustomLoadingIndicator indicator;
        QVERIFY(!indicator.spinner()->isAnimating());
        indicator.show();
        QVERIFY(indicator.spinner()->isAnimating());
        indicator.hide();
        QVERIFY(!indicator.spinner()->isAnimating());
        // Showing it a second time checks that hiding only pauses the animation and does not end
        // it for good.
        indicator.show();
        QVERIFY(indicator.spinner()->isAnimating());
    }

    void drawsSpokesInsideItsBox()
    {
        hl::ActivitySpinner spinner;
        QImage image(spinner.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, so any pixel with alpha above 0 was
        // painted by the spinner itself.
        spinner.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += image.pixelColor(x, y).alpha() > 0;
        // For a 24 by 24 spinner, 576 pixels, the painted count must lie above 72 and below 432.
        QVERIFY2(inked > image.width() * image.height() / 8, "the spinner drew (almost) nothing");
        QVERIFY2(inked < image.width() * image.height() * 3 / 4, "the spinner is a blot, not spokes");
        // (12, 12) is the middle of a 24 by 24 box, so the spokes must stop short of it.
        QVERIFY2(image.pixelColor(12, 12).alpha() == 0, "the hub should stay empty");
    }
};

HL_REGISTER_TEST(LoadingIndicatorTest);
#include "tst_loading_indicator.moc"
