/*
 * Gives the screenshot check good and spoiled pictures of small windows and expects an empty
 * string for the good ones and a description of the problem for the others. TitledWindow shows its
 * text in a label, so the check needs just the text; PaintedText has no label, so the test also
 * passes the place and the font. Spoiled pictures come from a font without Korean glyphs, from a
 * blank or cropped image, or from a different window than the one being checked.
 */
#include "support/screenshot.h"
#include "support/test_registry.h"

#include <QLabel>
#include <QPainter>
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
        // A size in pixels keeps the text equally large whatever the screen's resolution.
        big.setPixelSize(32);
        title->setFont(big);
        layout->addWidget(title, 0, Qt::AlignCenter);
        window.show();
        // A failed check in a constructor could not end the test, so the result is kept for the
        // test to verify.
        exposed = QTest::qWaitForWindowExposed(&window);
    }

    QWidget window;
    bool exposed = false;
};

// A window that paints the text itself, as a list's delegate does.
class PaintedText : public QWidget
{
public:
    static constexpr QRect place{40, 60, 300, 60};

    explicit PaintedText(const QFont &font) : m_font(font)
    {
        m_font.setPixelSize(28);
        resize(400, 200);
    }

    // The font with the pixel size set above, as the check has to be told the font the text was
    // really drawn in.
    const QFont &textFont() const { return m_font; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setFont(m_font);
        painter.setPen(QColor(0x33, 0x33, 0x33));
        painter.drawText(place, Qt::AlignLeft | Qt::AlignVCenter, korean);
    }

private:
    QFont m_font;
};

// DejaVu Sans has no Hangul, and NoFontMerging keeps Qt from borrowing the glyphs elsewhere, so
// Korean text comes out as boxes. This relies on the font being installed; otherwise Qt picks
// another family.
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
        // As large as the window, so that its size gives no reason to refuse it.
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
        // Without a text to look for, the boxes are ink like any other and the picture passes.
        // Naming the text is what makes the check look for its glyphs.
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
        // The label's own font does have the glyphs, so the refusal must come from comparing the
        // ink in the picture.
        const QString problem = hl::test::screenshotProblem(shown.window, picture, korean);
        QVERIFY2(problem.contains(QStringLiteral("does not look like")), qPrintable(problem));
    }

    void paintedTextIsFoundWhereItIsDrawn_data()
    {
        QTest::addColumn<QRect>("place");
        QTest::addColumn<bool>("passes");
        QTest::newRow("its place") << PaintedText::place << true;
        // Starts at y 130, below the painted text, whose place ends at y 119.
        QTest::newRow("an empty place") << QRect(40, 130, 300, 60) << false;
        // The text starts at x 40, and five syllables at 28 pixels run well past this place's
        // right edge near x 100.
        QTest::newRow("half of it") << QRect(40, 60, 60, 60) << false;
    }

    void paintedTextIsFoundWhereItIsDrawn()
    {
        QFETCH(QRect, place);
        QFETCH(bool, passes);
        PaintedText window{QFont()};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage picture = window.grab().toImage();
        const QString problem =
            hl::test::screenshotProblem(window, picture, {korean, place, window.textFont()});
        QVERIFY2(problem.isEmpty() == passes, qPrintable(problem));
    }

    void paintedBoxesForMissingGlyphsAreRefused()
    {
        PaintedText window{withoutHangulFallback()};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage picture = window.grab().toImage();
        // Names a font that may borrow Korean glyphs, at the same pixel size, while the picture
        // holds boxes. The font raises no objection, so the picture itself has to give the boxes
        // away.
        QFont said = window.textFont();
        said.setStyleStrategy(QFont::PreferDefault);
        said.setFamilies({});
        const QString problem =
            hl::test::screenshotProblem(window, picture, {korean, PaintedText::place, said});
        QVERIFY2(!problem.isEmpty(), qPrintable(problem));
    }

    void textNotShownIsRefused()
    {
        TitledWindow shown{QFont()};
        const QImage picture = shown.window.grab().toImage();
        // The picture is good, but no label in the window carries this text.
        QVERIFY(hl::test::screenshotProblem(shown.window, picture, QStringLiteral("없는 글"))
                    .contains(QStringLiteral("no visible label")));
    }
};

HL_REGISTER_TEST(ScreenshotCheckTest);
#include "tst_screenshot_check.moc"
