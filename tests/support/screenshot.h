#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

class QWidget;

namespace hl::test {

// Where screenshots go: $HL_TEST_OUTPUT_DIR, else test-output in the build folder.
QString testOutputPath(const QString &fileName);

// What is wrong with `picture`, a grab of `widget`, or nothing:
// - it has the widget's size;
// - it is not blank: enough pixels differ from its most common colour;
// - with `koreanText`: a visible label or button in the widget shows that text, and its place in the
//   picture holds the ink of the text drawn in the widget's font, not that of boxes for missing glyphs
//   (the text drawn with a font that lacks Hangul), and the fonts really have its Hangul glyphs.
QString screenshotProblem(const QWidget &widget, const QImage &picture, const QString &koreanText = {});

// A text drawn without a label of its own, as a row of a list painted by its delegate: where it is
// drawn in the widget, and in which font.
struct DrawnText
{
    QString text;
    QRect place;
    QFont font;
};

// The same for a text that `widget` draws at `koreanText.place`: its ink there looks like the text
// drawn in that font, not like boxes for missing glyphs.
QString screenshotProblem(const QWidget &widget, const QImage &picture, const DrawnText &koreanText);

// How many pixels of `widget`, grabbed as it is now, are painted exactly in `colour`: whether a
// picture of a known colour (an avatar, say) is on screen.
int pixelsPaintedIn(QWidget &widget, const QColor &colour);

// Grabs `widget`, saves the picture in the test output folder as `fileName` for a person to look at,
// and gives screenshotProblem's answer (or that the file could not be written).
//
//     const QString problem = hl::test::checkedScreenshot(host, "login_screen.png", "비밀번호 찾기");
//     QVERIFY2(problem.isEmpty(), qPrintable(problem));
QString checkedScreenshot(QWidget &widget, const QString &fileName, const QString &koreanText = {});
QString checkedScreenshot(QWidget &widget, const QString &fileName, const DrawnText &koreanText);

} // namespace hl::test
