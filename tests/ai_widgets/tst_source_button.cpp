/*
 * Checks the source button in its three modes: a line of progress text while a web search loads, a
 * pulse during other loading, and a clickable pill once the answer is done. The mode follows from
 * the flags given to the constructor and from later calls of setLoading, and the animation has to
 * run and stop along with them. Texts are read from the visible labels, and their colours from
 * grabbed pixels. The last test leaves the widget aside and checks the numbers behind the pulse
 * directly.
 */
#include "features/ai/views/source_button.h"
#include "features/ai/views/source_button_painter.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QLabel>
#include <QTest>

using hl::ProgressInfo;
using hl::SourceButton;

// Lets QTest carry these optional types in data columns. The macro has to stand outside any
// namespace, so it cannot move into the one below.
Q_DECLARE_METATYPE(std::optional<ProgressInfo>)
Q_DECLARE_METATYPE(std::optional<QColor>)

namespace {

ProgressInfo step(const QString &action, const QJsonObject &details = {})
{
    ProgressInfo info;
    info.action = action;
    // Without details the field stays unset instead of holding an empty object, so
    // step("summarise") stands for a step that reported nothing more.
    if (!details.isEmpty())
        info.details = details;
    return info;
}

} // namespace

class SourceButtonTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void showsWhatTheAnswerIsDoing_data()
    {
        QTest::addColumn<bool>("isLoading");
        QTest::addColumn<bool>("isWebSearch");
        QTest::addColumn<std::optional<ProgressInfo>>("progress");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("details");

        // The first two queries are named and the others only counted, so five of them end in "외
        // 3개", as 5 - 2 = 3.
        const QJsonObject fiveQueries{{"queries", QJsonArray{"a", "b", "c", "d", "e"}}};
        const int line = int(SourceButton::Mode::ProgressLine);
        QTest::newRow("web search with five queries")
            << true << true << std::optional(step("web_search", fiveQueries)) << line
            << "🔍 웹에서 정보를 검색하고 있습니다"
            << "검색어: a, b 외 3개";
        QTest::newRow("reading pages")
            << true << true
            << std::optional(
                   step("extract_content", {{"urls", QJsonArray{"https://a.example", "https://b.example"}}}))
            << line << "📄 웹사이트에서 상세한 내용을 추출하고 있습니다"
            << "추출 대상: 2개 사이트";
        QTest::newRow("another action")
            << true << true << std::optional(step("summarise")) << line << "🔄 처리 중입니다"
            << "";
        // An empty action is still a step and gets the general text; only a missing step, as in
        // the next row, gets the text about preparing.
        QTest::newRow("empty action") << true << true << std::optional(step("")) << line << "🔄 처리 중입니다"
                                      << "";
        QTest::newRow("no step yet") << true << true << std::optional<ProgressInfo>() << line
                                     << "AI가 응답을 준비하고 있습니다"
                                     << "";
        // The progress is filled in on purpose: without the web search flag it must be ignored and
        // no text shown.
        QTest::newRow("loading without web search")
            << true << false << std::optional(step("web_search", fiveQueries))
            << int(SourceButton::Mode::Pulse) << ""
            << "";
        // Here too a step is left over, and the end of loading has to win over it.
        QTest::newRow("done") << false << true << std::optional(step("web_search"))
                              << int(SourceButton::Mode::Pill) << ""
                              << "";
    }

    void showsWhatTheAnswerIsDoing()
    {
        QFETCH(bool, isLoading);
        QFETCH(bool, isWebSearch);
        QFETCH(std::optional<ProgressInfo>, progress);
        QFETCH(int, mode);
        QFETCH(QString, status);
        QFETCH(QString, details);
        SourceButton button({}, isLoading, isWebSearch, progress);
        button.resize(360, 60);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));

        QCOMPARE(int(button.mode()), mode);
        QCOMPARE(button.isAnimating(), isLoading);
        // Hidden labels are skipped and empty texts are left out of the expected list, so a
        // details label may exist as long as it is not shown when it has nothing to say. The order
        // counts as well: status first, then details.
        QStringList shown;
        for (const QLabel *label : button.findChildren<QLabel *>())
            if (label->isVisible())
                shown.append(label->text());
        QStringList expected;
        if (!status.isEmpty())
            expected.append(status);
        if (!details.isEmpty())
            expected.append(details);
        QCOMPARE(shown, expected);
        if (mode == int(SourceButton::Mode::Pulse))
            QCOMPARE(button.sizeHint(), QSize(36, 36));
        if (mode == int(SourceButton::Mode::Pill))
            QCOMPARE(button.pillRect().height(), 36);
    }

    void progressTextsTakeTheGivenColour_data()
    {
        QTest::addColumn<std::optional<QColor>>("textColor");
        QTest::addColumn<QColor>("status");
        QTest::addColumn<QColor>("details");
        // With no colour given the two texts differ, black and blue. A given colour is used for
        // both, with the details at 80 % opacity: 204 of 255.
        QTest::newRow("default") << std::optional<QColor>() << QColor(Qt::black) << QColor(0x21, 0x96, 0xF3);
        QTest::newRow("drawer passes white")
            << std::optional<QColor>(Qt::white) << QColor(Qt::white) << QColor(255, 255, 255, 204);
    }

    void progressTextsTakeTheGivenColour()
    {
        QFETCH(std::optional<QColor>, textColor);
        QFETCH(QColor, status);
        QFETCH(QColor, details);
        QWidget window;
        // Middle grey is about equally far from black (128 steps) and from white (127), so the ink
        // stands out in either row of the data.
        window.setStyleSheet(QStringLiteral("background: #808080;"));
        window.resize(360, 60);
        auto *button = new SourceButton({}, true, true, step("extract_content", {{"urls", QJsonArray{"u"}}}),
                                        textColor, &window);
        button->resize(360, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QList<QLabel *> labels = button->findChildren<QLabel *>();
        QCOMPARE(labels.size(), 2);
        // The pixel farthest from the background is the text's ink; the leading emoji is left out.
        const auto ink = [](QLabel *label, const QColor &over) {
            const QImage image = label->grab().toImage();
            // Starting from the background means that a label with nothing painted returns the
            // grey itself, which then fails the comparison with the expected colour.
            QColor extreme = over;
            int best = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 40; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    const int distance = std::abs(pixel.red() - over.red()) +
                                         std::abs(pixel.green() - over.green()) +
                                         std::abs(pixel.blue() - over.blue());
                    if (distance > best) {
                        best = distance;
                        extreme = pixel;
                    }
                }
            return extreme;
        };
        const QColor grey(0x80, 0x80, 0x80);
        // Composited over the grey, a colour at 80 % lands a fifth of the way back to the grey.
        const auto over = [&](const QColor &colour) {
            // White at 204 of 255 has an alpha of 0.8: 255 * 0.8 + 128 * 0.2 = 229.6, and adding
            // 0.5 before the cut to int rounds it to 230. Opaque white stays 255.
            const double alpha = colour.alphaF();
            return QColor(int(colour.red() * alpha + grey.red() * (1 - alpha) + 0.5),
                          int(colour.green() * alpha + grey.green() * (1 - alpha) + 0.5),
                          int(colour.blue() * alpha + grey.blue() * (1 - alpha) + 0.5));
        };
        // Small type never reaches its full ink under antialiasing; 14 steps still tell 80 % from 100 %.
        const auto near = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) < 14 && std::abs(a.green() - b.green()) < 14 &&
                   std::abs(a.blue() - b.blue()) < 14;
        };
        QVERIFY2(near(ink(labels[0], grey), over(status)), qPrintable(ink(labels[0], grey).name()));
        QVERIFY2(near(ink(labels[1], grey), over(details)), qPrintable(ink(labels[1], grey).name()));
    }

    void longDetailsStayWithinTwoLines()
    {
        // Two queries of 200 wide characters each cannot fit into two lines of a button 240 wide,
        // so the text has to be shortened.
        QJsonArray queries;
        for (int i = 0; i < 2; ++i)
            queries.append(QString(200, u'가'));
        SourceButton button({}, true, true, step("web_search", {{"queries", queries}}));
        button.resize(240, 120);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        const QList<QLabel *> labels = button.findChildren<QLabel *>();
        const QString shown = labels.last()->text();
        // One line break at most means two lines at most. The breaks and the ellipsis are looked
        // for in the label's text itself, so the button has to put them there; wrapping done only
        // while painting would not show up here.
        QVERIFY2(shown.count(u'\n') <= 1, qPrintable(shown));
        QVERIFY(shown.endsWith(u'…'));
    }

    void donePillOpensTheSources()
    {
        int taps = 0;
        // The callback keeps a reference to the counter, which is declared first and so outlives
        // the button.
        SourceButton button([&] { ++taps; }, true, false);
        button.resize(200, 60);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(18, 18));
        QCOMPARE(taps, 0); // nothing to open while the answer comes

        button.setLoading(false);
        QCOMPARE(button.mode(), SourceButton::Mode::Pill);
        QVERIFY(!button.isAnimating());
        // Stopping also has to reset the value; an animation merely halted would keep whatever
        // value it had reached.
        QCOMPARE(button.animationValue(), 0.0);
        const QRect pill = button.pillRect();
        QCOMPARE(pill.top(), 8);
        QTest::mouseClick(&button, Qt::LeftButton, {}, pill.center());
        QCOMPARE(taps, 1);
        // Ten pixels to the right of the pill at the same height: the count stays at 1, so a click
        // beside the pill must not open the sources.
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(pill.right() + 10, pill.center().y()));
        QCOMPARE(taps, 1);
    }

    void pulseRunsOnlyWhileLoading()
    {
        SourceButton button({}, false, false);
        QVERIFY(!button.isAnimating());
        button.setLoading(true);
        QVERIFY(button.isAnimating());
        // Being reported as running is not enough; the value has to move off zero, which takes
        // some turns of the event loop.
        QTRY_VERIFY(button.animationValue() > 0.0);
        button.setLoading(false);
        QVERIFY(!button.isAnimating());
        QCOMPARE(button.animationValue(), 0.0);
    }

    void pulseCirclesAreAThirdApart_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QList<double>>("positions"); // t of each circle
        QTest::newRow("start") << 0.0 << QList<double>{0.0, 1 / 3.0, 2 / 3.0};
        // Circle i stands at value + i / 3, less 1 once it passes the end: 0.5 + 2/3 = 7/6 becomes
        // 1/6.
        QTest::newRow("half") << 0.5 << QList<double>{0.5, 5 / 6.0, 1 / 6.0};
        // Here two circles wrap: 0.9 + 1/3 - 1 is about 0.23 and 0.9 + 2/3 - 1 about 0.57.
        QTest::newRow("wraps") << 0.9 << QList<double>{0.9, 0.9 + 1 / 3.0 - 1, 0.9 + 2 / 3.0 - 1};
    }

    void pulseCirclesAreAThirdApart()
    {
        QFETCH(double, value);
        QFETCH(QList<double>, positions);
        const QList<hl::PulseCircle> circles = hl::pulseCircles(value);
        QCOMPARE(circles.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // The scale grows from 0.8 at t = 0 towards 2.0 at t = 1 while the opacity falls from
            // 1 towards 0. At t = 0.5 that gives 1.4 and 0.5.
            QVERIFY(qFuzzyCompare(circles[i].scale, 0.8 + 1.2 * positions[i]));
            // qFuzzyCompare works relative to the size of its arguments and is of no use near
            // zero, so both sides are moved up by 1.
            QVERIFY(qFuzzyCompare(1 + circles[i].opacity, 1 + (1 - positions[i])));
        }
    }
};

HL_REGISTER_TEST(SourceButtonTest);
#include "tst_source_button.moc"
