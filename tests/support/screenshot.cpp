#include "screenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QWidget>
#include <QWindow>

#include <optional>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace hl::test {

namespace {

// Ink inside a picture's area: the pixels far from the area's most common colour, cut to their
// bounding box.
struct Ink
{
    int width = 0;
    int height = 0;
    std::vector<bool> pixels;

    bool at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    qsizetype count() const { return std::count(pixels.begin(), pixels.end(), true); }
};

QRgb mostCommonColour(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb common = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    }
    return common;
}

int distance(QRgb a, QRgb b)
{
    return std::max(
        {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Half the strongest contrast in the area is the line between ink and anti-aliased edge, so text of any
// colour on any background gives the same shapes.
Ink inkOf(const QImage &image, const QRect &area)
{
    const QRgb background = mostCommonColour(image, area);
    int strongest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            strongest = std::max(strongest, distance(image.pixel(x, y), background));
    }
    if (strongest < 32)
        return {};
    const int line = strongest / 2;
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (distance(image.pixel(x, y), background) > line)
                box |= QRect(x, y, 1, 1);
        }
    }
    Ink ink{box.width(), box.height(), std::vector<bool>(std::size_t(box.width()) * box.height())};
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x)
            ink.pixels[std::size_t(y) * box.width() + x] =
                distance(image.pixel(box.left() + x, box.top() + y), background) > line;
    }
    return ink;
}

// Whether `ink` has a pixel within one pixel of (x, y): the same text laid out at another fraction of
// a pixel moves its edges by that much.
bool inkNear(const Ink &ink, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx;
            const int ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < ink.width && ny < ink.height && ink.at(nx, ny))
                return true;
        }
    }
    return false;
}

qsizetype matchedIn(const Ink &from, const Ink &other)
{
    qsizetype matched = 0;
    for (int y = 0; y < from.height; ++y) {
        for (int x = 0; x < from.width; ++x)
            matched += from.at(x, y) && inkNear(other, x, y);
    }
    return matched;
}

// How alike two inks are: the share of each one's ink that the other has within a pixel, 0 when their
// boxes differ by more than a pixel.
double likeness(const Ink &a, const Ink &b)
{
    if (a.count() == 0 || b.count() == 0 || std::abs(a.width - b.width) > 1 ||
        std::abs(a.height - b.height) > 1)
        return 0;
    return double(matchedIn(a, b) + matchedIn(b, a)) / double(a.count() + b.count());
}

Ink drawnInk(const QString &text, const QFont &font, qreal pixelRatio)
{
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(text) + 8, metrics.height() + 8);
    QImage image(size * pixelRatio, QImage::Format_RGB32);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(4, 4 + metrics.ascent()), text);
    painter.end();
    return inkOf(image, image.rect());
}

// A family that has no Korean, drawn without falling back to others: what missing glyphs look like.
std::optional<QFont> fontWithoutHangul(const QFont &like)
{
    const QStringList families = QFontDatabase::families(QFontDatabase::Latin);
    for (const QString &family : families) {
        if (QFontDatabase::writingSystems(family).contains(QFontDatabase::Korean))
            continue;
        QFont font = like;
        font.setFamilies({family});
        font.setStyleStrategy(QFont::NoFontMerging);
        if (QFontInfo(font).family() == family && !QFontMetrics(font).inFontUcs4(U'한'))
            return font;
    }
    return std::nullopt;
}

// The Hangul characters of `text` that no font drawing it has a glyph for.
QString missingHangul(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QString missing;
    for (const QChar character : text) {
        if (character.script() != QChar::Script_Hangul)
            continue;
        const bool drawn = std::any_of(runs.begin(), runs.end(), [&](const QGlyphRun &run) {
            return run.rawFont().supportsCharacter(character);
        });
        if (!drawn)
            missing += character;
    }
    return missing;
}

const QWidget *showing(const QWidget &widget, const QString &text)
{
    QList<const QWidget *> candidates{&widget};
    for (const QWidget *child : widget.findChildren<QWidget *>())
        candidates << child;
    for (const QWidget *candidate : std::as_const(candidates)) {
        if (candidate != &widget && !candidate->isVisibleTo(&widget))
            continue;
        const auto *label = qobject_cast<const QLabel *>(candidate);
        const auto *button = qobject_cast<const QAbstractButton *>(candidate);
        if ((label && label->text() == text) || (button && button->text() == text))
            return candidate;
    }
    return nullptr;
}

// The native windows laid into the widget's window (a web view's own window), each with where it
// stands in the widget: the screen shows them over it, but they are no widgets of it.
QList<QPair<QWidget *, QPoint>> laidInWindows(const QWidget &widget)
{
    QList<QPair<QWidget *, QPoint>> found;
    const QPoint origin = widget.mapToGlobal(QPoint(0, 0));
    for (QWidget *surface : QApplication::topLevelWidgets()) {
        const QWindow *window = surface->windowHandle();
        // Laid in through windows of their own between (a frame holding the surface).
        const QWindow *outer = widget.window()->windowHandle();
        if (surface->isVisible() && window && window->parent() && outer &&
            outer->isAncestorOf(window, QWindow::ExcludeTransients))
            found.append({surface, window->mapToGlobal(QPoint(0, 0)) - origin});
    }
    return found;
}

// The widget as the screen shows it, with the windows laid into it.
QImage grabWithLaidInWindows(QWidget &widget)
{
    QImage picture = widget.grab().toImage();
    QPainter painter(&picture);
    for (const auto &[surface, place] : laidInWindows(widget))
        painter.drawImage(place, surface->grab().toImage());
    return picture;
}

QString drawnTextProblem(const QImage &picture, const DrawnText &drawn)
{
    const QString &text = drawn.text;
    if (const QString missing = missingHangul(text, drawn.font); !missing.isEmpty())
        return QStringLiteral("no font has a glyph for \"%1\"").arg(missing);

    const qreal ratio = picture.devicePixelRatio();
    const QRect place(drawn.place.topLeft() * ratio, drawn.place.size() * ratio);
    const Ink seen = inkOf(picture, place.intersected(picture.rect()));
    if (seen.count() == 0)
        return QStringLiteral("\"%1\" left no ink in the picture").arg(text);
    const double asDrawn = likeness(seen, drawnInk(text, drawn.font, ratio));
    if (asDrawn < 0.8)
        return QStringLiteral("the picture's \"%1\" does not look like the text drawn in its font "
                              "(%2 alike)")
            .arg(text)
            .arg(asDrawn);
    const std::optional<QFont> tofu = fontWithoutHangul(drawn.font);
    if (!tofu)
        return QStringLiteral("no font without Hangul to compare with");
    const double asBoxes = likeness(seen, drawnInk(text, *tofu, ratio));
    if (asBoxes > 0.5)
        return QStringLiteral("the picture's \"%1\" looks like boxes for missing glyphs (%2 alike)")
            .arg(text)
            .arg(asBoxes);
    return {};
}

QString koreanTextProblem(const QWidget &widget, const QImage &picture, const QString &text)
{
    const QWidget *shown = showing(widget, text);
    QPoint place = shown ? shown->mapTo(&widget, QPoint(0, 0)) : QPoint();
    for (const auto &[surface, surfacePlace] : laidInWindows(widget)) {
        if (shown)
            break;
        shown = showing(*surface, text);
        if (shown)
            place = surfacePlace + shown->mapTo(surface, QPoint(0, 0));
    }
    if (!shown)
        return QStringLiteral("no visible label or button shows \"%1\"").arg(text);
    return drawnTextProblem(picture, {text, QRect(place, shown->size()), shown->font()});
}

QString pictureProblem(const QWidget &widget, const QImage &picture)
{
    const QSize expected = widget.size() * picture.devicePixelRatio();
    if (picture.size() != expected)
        return QStringLiteral("the picture is %1x%2, the widget %3x%4")
            .arg(picture.width())
            .arg(picture.height())
            .arg(expected.width())
            .arg(expected.height());
    // Text, a frame and a few controls make far more than this; an unpainted window makes none.
    const Ink ink = inkOf(picture, picture.rect());
    const qsizetype needed = qsizetype(picture.width()) * picture.height() / 500;
    if (ink.count() < needed)
        return QStringLiteral("the picture is blank: %1 pixels stand out, %2 needed")
            .arg(ink.count())
            .arg(needed);
    return {};
}

// The picture of `widget`, saved in the test output folder, or why it could not be.
QString savedGrab(QWidget &widget, const QString &fileName, QImage &picture)
{
    picture = grabWithLaidInWindows(widget);
    const QString path = testOutputPath(fileName);
    return picture.save(path) ? QString() : QStringLiteral("cannot write ") + path;
}

} // namespace

QString testOutputPath(const QString &fileName)
{
    QString folder = qEnvironmentVariable("HL_TEST_OUTPUT_DIR");
    if (folder.isEmpty())
        folder = QStringLiteral(HL_BINARY_DIR) + QStringLiteral("/test-output");
    QDir().mkpath(folder);
    return QDir(folder).filePath(fileName);
}

QString screenshotProblem(const QWidget &widget, const QImage &picture, const QString &koreanText)
{
    if (const QString problem = pictureProblem(widget, picture); !problem.isEmpty())
        return problem;
    return koreanText.isEmpty() ? QString() : koreanTextProblem(widget, picture, koreanText);
}

QString screenshotProblem(const QWidget &widget, const QImage &picture, const DrawnText &koreanText)
{
    if (const QString problem = pictureProblem(widget, picture); !problem.isEmpty())
        return problem;
    return drawnTextProblem(picture, koreanText);
}

QString checkedScreenshot(QWidget &widget, const QString &fileName, const QString &koreanText)
{
    QImage picture;
    if (const QString problem = savedGrab(widget, fileName, picture); !problem.isEmpty())
        return problem;
    return screenshotProblem(widget, picture, koreanText);
}

QString checkedScreenshot(QWidget &widget, const QString &fileName, const DrawnText &koreanText)
{
    QImage picture;
    if (const QString problem = savedGrab(widget, fileName, picture); !problem.isEmpty())
        return problem;
    return screenshotProblem(widget, picture, koreanText);
}

int pixelsPaintedIn(QWidget &widget, const QColor &colour)
{
    const QImage image = widget.grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
    }
    return count;
}

} // namespace hl::test
