#include "support/screenshot.h"
#include "support/test_registry.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

const QString korean = QStringLiteral("로그인하기");

// A window with one large label, as a page shows its title.
struct TitledWindow
{
    explicit TitledWindow(const QFont &font)
    {
        window.resize(400, 200);
        window.setStyleSheet(QStringLiteral("background: white; color: #333333;"));
        auto *layout = new QVBoxLayout(&window);
        auto *title = new QLabel(korean);
        QFont big = font;
        big.setPixelSize(32);
        title->setFont(big);
        layout->addWidget(title, 0, Qt::AlignCenter);
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window);
    }

    QWidget window;
    bool exposed = false;
};

QFont withoutHangulFallback()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

} // namespace

// The screenshot check must refuse the pictures it is there to catch.
class ScreenshotCheckTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void koreanTitlePasses()
    {
        TitledWindow shown{QFont()};
        QVERIFY(shown.exposed);
        const QImage picture = shown.window.grab().toImage();
        const QString problem = hl::test::screenshotProblem(shown.window, picture, korean);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void blankPictureIsRefused()
    {
        TitledWindow shown{QFont()};
        QImage blank(shown.window.size(), QImage::Format_RGB32);
        blank.fill(Qt::white);
        QVERIFY(hl::test::screenshotProblem(shown.window, blank).contains(QStringLiteral("blank")));
    }

    void pictureOfAnotherSizeIsRefused()
    {
        TitledWindow shown{QFont()};
        const QImage picture = shown.window.grab().toImage().copy(0, 0, 200, 200);
        QVERIFY(hl::test::screenshotProblem(shown.window, picture).contains(QStringLiteral("200x200")));
    }

    void boxesForMissingGlyphsAreRefused()
    {
        TitledWindow shown{withoutHangulFallback()};
        const QImage picture = shown.window.grab().toImage();
        QVERIFY(hl::test::screenshotProblem(shown.window, picture).isEmpty());
        const QString problem = hl::test::screenshotProblem(shown.window, picture, korean);
        QVERIFY2(problem.contains(QStringLiteral("no font has a glyph")), qPrintable(problem));
    }

    void textDrawnElsewhereIsRefused()
    {
        // The label says it shows the text, but the picture has other ink in its place.
        TitledWindow shown{QFont()};
        TitledWindow other{withoutHangulFallback()};
        const QImage picture = other.window.grab().toImage();
        const QString problem = hl::test::screenshotProblem(shown.window, picture, korean);
        QVERIFY2(problem.contains(QStringLiteral("does not look like")), qPrintable(problem));
    }

    void textNotShownIsRefused()
    {
        TitledWindow shown{QFont()};
        const QImage picture = shown.window.grab().toImage();
        QVERIFY(hl::test::screenshotProblem(shown.window, picture, QStringLiteral("없는 글"))
                    .contains(QStringLiteral("no visible label")));
    }
};

HL_REGISTER_TEST(ScreenshotCheckTest);
#include "tst_screenshot_check.moc"
