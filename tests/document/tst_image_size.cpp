/*
 * Checks the size an image is shown at, worked out from its attributes, and the rewriting of that
 * size in a document. Sizes are compared as QSizeF, fractions included. The resize test compares
 * the whole document afterwards, so a change to any other element fails it.
 */
#include "document/document_reader.h"
#include "document/image_size.h"
#include "json_value.h"
#include "support/test_registry.h"

#include <QTest>

class ImageSizeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void displaySize_data();
    void displaySize();
    void resizes_data();
    void resizes();
};

void ImageSizeTest::displaySize_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<QSizeF>("size");

    // 300 by 200 is the fallback, applied to each side separately: a width of 500 alone gives 500
    // by 200.
    QTest::addRow("none") << QByteArray("{}") << QSizeF(300, 200);
    QTest::addRow("both") << QByteArray(R"({"width":120.5,"height":80})") << QSizeF(120.5, 80);
    QTest::addRow("width only") << QByteArray(R"({"width":500})") << QSizeF(500, 200);
    QTest::addRow("height only") << QByteArray(R"({"height":50})") << QSizeF(300, 50);
    // Numbers stored as strings count as well, with blanks around them ignored.
    QTest::addRow("numbers as text") << QByteArray(R"({"width":"150","height":" 90.5 "})")
                                     << QSizeF(150, 90.5);
    // Neither a word nor a boolean is a number, so both sides fall back.
    QTest::addRow("not numbers") << QByteArray(R"({"width":"wide","height":true})") << QSizeF(300, 200);
}

void ImageSizeTest::displaySize()
{
    QFETCH(QByteArray, attributes);
    QFETCH(QSizeF, size);
    QCOMPARE(hl::document::imageDisplaySize(hl::test::jsonValue(attributes).toObject()), size);
}

void ImageSizeTest::resizes_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArray>("expected"); // empty: no image shows the source

    // The link carries the same name as the image, yet only the image gets the new size.
    QTest::addRow("after a link, the rest untouched")
        << QByteArray(
               R"([{"insert":"a "},{"insert":{"noteLink":"x.png"}},{"insert":{"image":"x.png"},"attributes":{"width":300,"height":200}},{"insert":" b\n"}])")
        << QStringLiteral("x.png")
        << QByteArray(
               R"([{"insert":"a "},{"insert":{"noteLink":"x.png"}},{"insert":{"image":"x.png"},"attributes":{"width":150.5,"height":100}},{"insert":" b\n"}])");
    // Just the first match changes, and attributes are added where it had none.
    QTest::addRow("first of two equal images")
        << QByteArray(R"([{"insert":{"image":"x"}},{"insert":{"image":"x"}}])") << QStringLiteral("x")
        << QByteArray(
               R"([{"insert":{"image":"x"},"attributes":{"width":150.5,"height":100}},{"insert":{"image":"x"}}])");
    // Text equal to the source does not count as an image.
    QTest::addRow("not there") << QByteArray(R"([{"insert":{"image":"y"}},{"insert":"x\n"}])")
                               << QStringLiteral("x") << QByteArray();
}

void ImageSizeTest::resizes()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, source);
    QFETCH(QByteArray, expected);

    const auto document = hl::document::readDocument(hl::test::jsonValue(json)).document;
    // The expected rows contain this size, so the two have to be changed together.
    const auto resized = hl::document::resizeImage(document, source, QSizeF(150.5, 100));
    // Without a match the result is empty rather than an unchanged copy.
    QCOMPARE(resized.has_value(), !expected.isEmpty());
    if (resized)
        QCOMPARE(QJsonValue(resized->toJson()), hl::test::jsonValue(expected));
}

HL_REGISTER_TEST(ImageSizeTest);
#include "tst_image_size.moc"
