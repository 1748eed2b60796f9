/*
 * Builds multipart bodies with hl::MultipartBuilder and takes them apart again with parseBack,
 * which knows only the content type and the bytes. The tests compare the part headers byte for
 * byte and the contents as sent, including a file that resembles framing and header values with
 * quotes or line breaks. An empty list from parseBack stands for a broken frame, so the tests
 * check the number of parts before they index into it.
 */
#include "base/net/multipart_builder.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

struct ParsedPart
{
    QByteArray headers;
    QByteArray content;
};

// Splits a multipart body at its boundary the way a server does; fails the test on a bad frame.
QList<ParsedPart> parseBack(const hl::MultipartBody &body)
{
    const QByteArray prefix("multipart/form-data; boundary=");
    if (!body.contentType.startsWith(prefix))
        return {};
    const QByteArray delimiter = "--" + body.contentType.mid(prefix.size());
    QList<ParsedPart> parts;
    QByteArrayView rest(body.data);
    if (!rest.startsWith(QByteArray(delimiter + "\r\n")))
        return {};
    // Skips the first delimiter and the two bytes of its line end, so that rest starts at the
    // headers of the first part.
    rest = rest.sliced(delimiter.size() + 2);
    // Later delimiters count only after a line break, and that line break belongs to the frame,
    // not to the content before it.
    const QByteArray separator = "\r\n" + delimiter;
    for (;;) {
        const qsizetype end = rest.indexOf(separator);
        if (end < 0)
            return {};
        const QByteArrayView part = rest.first(end);
        const qsizetype blank = part.indexOf("\r\n\r\n");
        if (blank < 0)
            return {};
        // The headers keep their last line end and the content starts after the blank line. For
        // "A: 1\r\n\r\nx" blank is 4, so the headers are the first 6 bytes, "A: 1\r\n", and the
        // content starts at byte 8 with "x".
        parts.append({part.first(blank + 2).toByteArray(), part.sliced(blank + 4).toByteArray()});
        rest = rest.sliced(end + separator.size());
        // Two dashes after a delimiter close the body, and nothing may follow their line end. A
        // plain line end opens another part, and anything else is a bad frame.
        if (rest == "--\r\n")
            return parts;
        if (!rest.startsWith("\r\n"))
            return {};
        rest = rest.sliced(2);
    }
}

} // namespace

class MultipartBuilderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void partsReadBackInOrder()
    {
        // File content that looks like framing must survive untouched.
        const QByteArray pdf = QByteArrayLiteral("%PDF-1.4\r\n--not-a-boundary\r\n\0\xff\r\n\r\n");
        hl::MultipartBuilder builder;
        builder.addField(QStringLiteral("ocr"), QStringLiteral("force"));
        builder.addFile(QStringLiteral("document"), QStringLiteral("보고서.pdf"), "application/pdf", pdf);
        builder.addField(QStringLiteral("note"), QStringLiteral("한글 값"));

        const QList<ParsedPart> parts = parseBack(builder.build());

        QCOMPARE(parts.size(), 3);
        // The exact comparison also shows that a plain field carries no Content-Type line.
        QCOMPARE(parts[0].headers, QByteArray("Content-Disposition: form-data; name=\"ocr\"\r\n"));
        QCOMPARE(parts[0].content, QByteArray("force"));
        // The escaped bytes are the UTF-8 form of the file name, which is expected as it is,
        // without percent-encoding.
        QCOMPARE(parts[1].headers, QByteArray("Content-Disposition: form-data; name=\"document\"; "
                                              "filename=\"\xeb\xb3\xb4\xea\xb3\xa0\xec\x84\x9c.pdf\"\r\n"
                                              "Content-Type: application/pdf\r\n"));
        QCOMPARE(parts[1].content, pdf);
        QCOMPARE(parts[2].content, QStringLiteral("한글 값").toUtf8());
    }

    void headerValuesCannotBreakTheFrame_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("headers");

        QTest::addRow("quote in name")
            << "a\"b.txt" << QByteArray("text/plain")
            << QByteArray("Content-Disposition: form-data; name=\"file\"; "
                          "filename=\"a%22b.txt\"\r\nContent-Type: text/plain\r\n");
        QTest::addRow("line break in name") << "a\r\nX-Evil: 1.txt" << QByteArray("text/plain")
                                            << QByteArray("Content-Disposition: form-data; name=\"file\"; "
                                                          "filename=\"a%0D%0AX-Evil: 1.txt\"\r\n"
                                                          "Content-Type: text/plain\r\n");
        // A line break in the type is removed, not escaped as in a file name: the text after it
        // joins "text/plain" on the same line and cannot become a header of its own.
        QTest::addRow("line break in type")
            << "a.txt" << QByteArray("text/plain\r\nX-Evil: 1")
            << QByteArray("Content-Disposition: form-data; name=\"file\"; "
                          "filename=\"a.txt\"\r\nContent-Type: text/plainX-Evil: 1\r\n");
        QTest::addRow("no type given")
            << "a.bin" << QByteArray()
            << QByteArray("Content-Disposition: form-data; name=\"file\"; "
                          "filename=\"a.bin\"\r\nContent-Type: application/octet-stream\r\n");
    }

    void headerValuesCannotBreakTheFrame()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, headers);
        hl::MultipartBuilder builder;
        builder.addFile(QStringLiteral("file"), fileName, contentType, "x");
        const QList<ParsedPart> parts = parseBack(builder.build());
        QCOMPARE(parts.size(), 1);
        QCOMPARE(parts[0].headers, headers);
    }

    void emptyBuilderGivesAClosedBody()
    {
        const hl::MultipartBody body = hl::MultipartBuilder().build();
        const QByteArray boundary = body.contentType.mid(body.contentType.indexOf('=') + 1);
        QVERIFY(boundary.size() >= 27);
        // Compared directly, since parseBack wants a line end after the first delimiter and would
        // return an empty list here just as for a bad frame.
        QCOMPARE(body.data, "--" + boundary + "--\r\n");
    }
};

HL_REGISTER_TEST(MultipartBuilderTest);
#include "tst_multipart_builder.moc"
