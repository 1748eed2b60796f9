/*
 * Checks what the embed builder sets of the note preview, the space viewer and the merge screens
 * make of links and pictures, with the notes editor's set as a contrast in the plain text test. A
 * data row names a set, builderSet turns the name into builders, and an EditorFixture holds an
 * editor with that set and a small note. The tests then compare plain text, embed rectangles,
 * mouse reactions or grabbed pixels. Geometry and pixels are read once the fixture reports itself
 * exposed, and embeds are addressed by their text position.
 */
#include "editor_fixture.h"
#include "png_bytes.h"
#include "support/test_registry.h"
#include "support/web_fakes/fake_web_site.h"
#include "ui/richtext/embed_builder_sets.h"

#include <QSignalSpy>
#include <QTest>

using hl::richtext::EmbedBuilders;
using hl::test::EditorFixture;

namespace {

// Names without a branch, "editor" among them, fall through to the notes editor's builders, so a
// new viewer needs its own branch here or its rows would run against the editor's set.
EmbedBuilders builderSet(const QString &name)
{
    if (name == QLatin1String("preview"))
        return hl::richtext::notePreviewBuilders();
    if (name == QLatin1String("space"))
        return hl::richtext::spaceNoteViewerBuilders();
    if (name == QLatin1String("merge"))
        return hl::richtext::mergeViewBuilders();
    return hl::richtext::noteEditorBuilders({});
}

// Feeds the row loops of imageSizes and nothingReactsToATap; the strings have to match the
// branches of builderSet.
const QStringList viewers{QStringLiteral("preview"), QStringLiteral("space"), QStringLiteral("merge")};

} // namespace

// Qt Test runs a slot once for a row filled in by the slot of the same name ending in _data.
class ReadOnlyViewersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void plainTextForms_data();
    void plainTextForms();
    void imageSizes_data();
    void imageSizes();
    void linksAloneOnTheirLine_data();
    void linksAloneOnTheirLine();
    void nothingReactsToATap_data();
    void nothingReactsToATap();
    void loadingAndFailedImages_data();
    void loadingAndFailedImages();
    void markedEmbedsShowTheirMarks_data();
    void markedEmbedsShowTheirMarks();
};

void ReadOnlyViewersTest::plainTextForms_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("text");
    // The inserts come out in order: a letter, three links, the picture, the video, the line
    // break. The preview alone spells its links out in brackets; the picture reads the same in all
    // four sets and the video stays U+FFFC.
    QTest::addRow("notes editor") << "editor" << QStringLiteral("a\uFFFC\uFFFC\uFFFC[이미지]\uFFFC\n");
    QTest::addRow("note preview")
        << "preview"
        << QStringLiteral("a[노트 링크: Plan][캔버스 링크: Sketch][PDF 링크: p.pdf][이미지]\uFFFC\n");
    QTest::addRow("space viewer") << "space" << QStringLiteral("a\uFFFC\uFFFC\uFFFC[이미지]\uFFFC\n");
    QTest::addRow("merge screens") << "merge" << QStringLiteral("a\uFFFC\uFFFC\uFFFC[이미지]\uFFFC\n");
}

void ReadOnlyViewersTest::plainTextForms()
{
    QFETCH(QString, set);
    QFETCH(QString, text);
    EditorFixture fixture(
        R"([{"insert":"a"},{"insert":{"noteLink":"Plan"}},{"insert":{"canvasLink":"Sketch"}},{"insert":{"pdfLink":"p.pdf"}},{"insert":{"image":"https://x/y.png"}},{"insert":{"video":"v"}},{"insert":"\n"}])",
        builderSet(set));
    QCOMPARE(fixture.editor->plainTextWithBuilders(), text);
}

void ReadOnlyViewersTest::imageSizes_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<QSizeF>("size");
    for (const QString &set : viewers) {
        QTest::addRow("%s without size", qPrintable(set)) << set << QByteArray("{}") << QSizeF(300, 200);
        // Width and height are taken separately from a default of 300 by 200: a width of 500
        // leaves the height at 200, with no scaling to the picture's shape.
        QTest::addRow("%s width only", qPrintable(set))
            << set << QByteArray(R"({"width":500})") << QSizeF(500, 200);
        QTest::addRow("%s not numbers", qPrintable(set))
            << set << QByteArray(R"({"width":"wide","height":true})") << QSizeF(300, 200);
    }
}

void ReadOnlyViewersTest::imageSizes()
{
    QFETCH(QString, set);
    QFETCH(QByteArray, attributes);
    QFETCH(QSizeF, size);
    // The attributes are pasted into the JSON as they are, so a row has to give a whole object;
    // "{}" stands for none.
    EditorFixture fixture(R"([{"insert":{"image":"https://x/y.png"},"attributes":)" + attributes +
                              R"(},{"insert":"\n"}])",
                          builderSet(set));
    QVERIFY(fixture.exposed);
    QCOMPARE(fixture.editor->embedRect(0).size(), size);
}

void ReadOnlyViewersTest::linksAloneOnTheirLine_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<bool>("fillsLine");
    QTest::addRow("space viewer: a block") << "space" << true;
    QTest::addRow("merge screens: a block") << "merge" << true;
    QTest::addRow("note preview: inline") << "preview" << false;
}

void ReadOnlyViewersTest::linksAloneOnTheirLine()
{
    QFETCH(QString, set);
    QFETCH(bool, fillsLine);
    EditorFixture fixture(
        R"([{"insert":{"noteLink":"Plan"}},{"insert":"\nsee "},{"insert":{"noteLink":"Plan"}},{"insert":"\n"}])",
        builderSet(set));
    QVERIFY(fixture.exposed);
    const qreal alone = fixture.editor->embedRect(0).width();
    // The first link is position 0, its line break 1 and "see " 2 to 5, which puts the second link
    // at 6.
    const qreal inText = fixture.editor->embedRect(6).width();
    // Bounds the inline width first: the preview row compares two widths for equality, which two
    // empty rectangles would also pass.
    QVERIFY(inText > 0 && inText < 200);
    if (fillsLine)
        QVERIFY2(alone > 500, qPrintable(QString::number(alone)));
    else
        QCOMPARE(alone, inText);
}

void ReadOnlyViewersTest::nothingReactsToATap_data()
{
    QTest::addColumn<QString>("set");
    for (const QString &set : viewers)
        QTest::addRow("%s", qPrintable(set)) << set;
}

void ReadOnlyViewersTest::nothingReactsToATap()
{
    QFETCH(QString, set);
    const QByteArray content =
        R"([{"insert":"a "},{"insert":{"canvasLink":"Sketch"}},{"insert":" "},{"insert":{"image":"https://x/y.png"}},{"insert":"\n"}])";
    EditorFixture fixture(content, builderSet(set));
    QVERIFY(fixture.exposed);
    fixture.controller.setReadOnly(true);
    QSignalSpy saves(fixture.editor, &hl::richtext::RichTextEditor::saveRequested);
    QWidget *viewport = fixture.editor->viewport();
    const QPoint link = fixture.editor->embedRect(2).center().toPoint();
    QTest::mouseMove(viewport, link);
    // In the notes editor a link under the pointer turns the cursor into a pointing hand; the text
    // cursor shows that this one offers no tap.
    QCOMPARE(viewport->cursor().shape(), Qt::IBeamCursor);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, link);
    // Presses 6 pixels inside the picture's lower right corner, about where the notes editor has
    // its resize handle, and drags by 60 each way. A picture that could be resized would come out
    // with new width and height attributes and a save request, which the two checks at the end
    // would catch.
    const QPoint corner = (fixture.editor->embedRect(4).bottomRight() - QPointF(6, 6)).toPoint();
    QTest::mousePress(viewport, Qt::LeftButton, {}, corner);
    QTest::mouseMove(viewport, corner + QPoint(60, 60));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, corner + QPoint(60, 60));
    QCOMPARE(fixture.printedDocument(), EditorFixture::canonical(content));
    QCOMPARE(saves.count(), 0);
}

void ReadOnlyViewersTest::loadingAndFailedImages_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("path");
    // The colour expected at the probed pixel: near the top left corner of the box, or its middle
    // in the red.png row.
    QTest::addColumn<QColor>("corner");
    QTest::addRow("space viewer loading: dark box") << "space"
                                                    << "/silent.png" << QColor(0x42, 0x42, 0x42);
    QTest::addRow("space viewer failed: dark box") << "space"
                                                   << "/missing.png" << QColor(0x42, 0x42, 0x42);
    QTest::addRow("preview loading: empty") << "preview"
                                            << "/silent.png" << QColor(Qt::white);
    QTest::addRow("preview failed: light box") << "preview"
                                               << "/missing.png" << QColor(0xe0, 0xe0, 0xe0);
    QTest::addRow("loaded picture") << "preview"
                                    << "/red.png" << QColor(Qt::red);
}

void ReadOnlyViewersTest::loadingAndFailedImages()
{
    QFETCH(QString, set);
    QFETCH(QString, path);
    QFETCH(QColor, corner);
    hl::test::FakeWebSite site;
    site.setSilent(QStringLiteral("/silent.png"));
    site.setPage(QStringLiteral("/red.png"), hl::test::pngBytes(QSize(30, 20), Qt::red), "image/png");
    auto images = std::make_shared<hl::richtext::ImageStore>();
    const QString url = site.url(path).toString();
    EditorFixture fixture(R"([{"insert":{"image":")" + url.toUtf8() + R"("}},{"insert":"\n"}])",
                          builderSet(set), images);
    QVERIFY(fixture.exposed);
    fixture.controller.setReadOnly(true);
    QSignalSpy changed(images.get(), &hl::richtext::ImageStore::pictureChanged);
    fixture.editor->grab();
    // The silent picture stays in its loading state and reports no change, so waiting for one
    // would fail after five seconds.
    if (path != QLatin1String("/silent.png"))
        QVERIFY(changed.wait(5000));
    // A point inside the box, off its centre (where spinners and marks are drawn).
    const QRectF box = fixture.editor->embedRect(0);
    // embedRect counts from the viewport while the grab below covers the whole editor with its
    // frame, hence the mapping.
    const QPoint probe =
        fixture.editor->viewport()->mapTo(fixture.editor, (box.topLeft() + QPointF(12, 12)).toPoint());
    const QPoint middle = fixture.editor->viewport()->mapTo(fixture.editor, (box.center()).toPoint());
    const QImage picture = fixture.editor->grab().toImage();
    // The point serves directly as a pixel index, which holds at a device pixel ratio of 1.
    const QColor seen = picture.pixelColor(path == QLatin1String("/red.png") ? middle : probe);
    QVERIFY2(seen.rgb() == corner.rgb(), qPrintable(seen.name()));
}

void ReadOnlyViewersTest::markedEmbedsShowTheirMarks_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("struck");
    QTest::addRow("added") << QByteArray(R"({"color":"#008000","background":"#EAFFEA"})")
                           << QColor(0xea, 0xff, 0xea) << false;
    QTest::addRow("removed") << QByteArray(R"({"color":"#FF0000","background":"#FFECEC","strike":true})")
                             << QColor(0xff, 0xec, 0xec) << true;
    QTest::addRow("unmarked") << QByteArray("{}") << QColor(Qt::white) << false;
}

// The merge screens mark a link that was added or removed the way they mark text: its background,
// and a line through a removed one.
void ReadOnlyViewersTest::markedEmbedsShowTheirMarks()
{
    QFETCH(QByteArray, attributes);
    QFETCH(QColor, background);
    QFETCH(bool, struck);
    EditorFixture fixture(R"([{"insert":"see "},{"insert":{"noteLink":"Plan of the week"},"attributes":)" +
                              attributes + R"(},{"insert":"\n"}])",
                          builderSet(QStringLiteral("merge")));
    QVERIFY(fixture.exposed);
    fixture.controller.setReadOnly(true);
    const QRect box = fixture.editor->embedRect(4).toAlignedRect();
    QVERIFY(!box.isEmpty());
    const QImage picture = fixture.editor->viewport()->grab().toImage();
    // Above the letters the box shows its background.
    const QColor corner = picture.pixelColor(box.topLeft() + QPoint(2, 1));
    QVERIFY2(corner.rgb() == background.rgb(), qPrintable(corner.name()));
    // Looks for the strike line in three pixel rows around the middle of the box. Pure red is
    // counted, while the background #FFECEC is not, with its green of 236, nor the green text,
    // with its red of 0. A box 120 wide needs 90 red pixels, which a line one pixel thick supplies
    // if it runs the whole width.
    int red = 0;
    for (int x = box.left(); x <= box.right(); ++x) {
        for (int y = box.center().y() - 1; y <= box.center().y() + 1; ++y) {
            const QColor seen = picture.pixelColor(x, y);
            if (seen.red() > 200 && seen.green() < 120 && seen.blue() < 120)
                ++red;
        }
    }
    QCOMPARE(red >= box.width() * 3 / 4, struck);
}

HL_REGISTER_TEST(ReadOnlyViewersTest);

#include "tst_read_only_viewers.moc"
