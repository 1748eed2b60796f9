/*
 * Checks how RecursiveCharacterTextSplitter cuts text into chunks of limited size that may repeat
 * the end of the chunk before. Small table rows pin exact results for single rules, and two longer
 * generated texts check the size, order and overlap of many chunks. The last tests cover
 * separators of the caller's choice and the limit on the overlap. The tests share no state: each
 * builds its own splitter.
 */
#include "base/error/app_exception.h"
#include "llm/text/recursive_character_text_splitter.h"
#include "support/test_registry.h"

#include <QTest>

using hl::llm::RecursiveCharacterTextSplitter;

namespace {

// Leaves the third option, the separators, at its default; customSeparators() is the test that
// sets it.
RecursiveCharacterTextSplitter splitter(qsizetype chunkSize, qsizetype chunkOverlap)
{
    return RecursiveCharacterTextSplitter({chunkSize, chunkOverlap});
}

// Letters that never repeat within 26, so a chunk's place in the text is plain to see.
QString alphabetText(qsizetype length)
{
    QString text;
    for (qsizetype i = 0; i < length; ++i)
        text.append(QChar(char16_t(u'a' + i % 26)));
    return text;
}

} // namespace

class TextSplitterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void splitsText_data()
    {
        QTest::addColumn<int>("chunkSize");
        QTest::addColumn<int>("chunkOverlap");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");

        QTest::addRow("shorter than a chunk")
            << 100 << 20 << QStringLiteral("short text") << QStringList{QStringLiteral("short text")};
        QTest::addRow("empty") << 10 << 0 << QString() << QStringList();
        // Text that trims down to nothing gives an empty list, not a list with one empty chunk.
        QTest::addRow("white space only") << 10 << 0 << QStringLiteral(" \n\n \n") << QStringList();
        // The separator starts the piece after it; trimming takes it off a chunk's edge.
        QTest::addRow("paragraphs") << 10 << 0 << QStringLiteral("aaa\n\nbbb\n\nccc")
                                    << QStringList{QStringLiteral("aaa\n\nbbb"), QStringLiteral("ccc")};
        // The newline counts as part of the piece it starts, so "\nline2" is 6 units and just fits
        // the overlap. Together with "\nline3" it makes 12, exactly a full chunk, and trimming
        // then removes the leading newline.
        QTest::addRow("lines with overlap")
            << 12 << 6 << QStringLiteral("line1\nline2\nline3")
            << QStringList{QStringLiteral("line1\nline2"), QStringLiteral("line2\nline3")};
        // " two" is 4 units, fits the overlap of 5 and is repeated. " three" is 6 with its space,
        // so it is not, and the last chunk starts afresh with "four".
        QTest::addRow("words with overlap")
            << 10 << 5 << QStringLiteral("one two three four five")
            << QStringList{QStringLiteral("one two"), QStringLiteral("two three"),
                           QStringLiteral("four five")};
        // A piece too long for a chunk is cut again with the separators after the one used.
        QTest::addRow("long paragraph cut into words")
            << 10 << 0 << QStringLiteral("para one is here\n\nx")
            << QStringList{QStringLiteral("para one"), QStringLiteral("is here"), QStringLiteral("x")};
        // Without a separator the cut falls between characters, and each chunk starts 5 - 2 = 3
        // further on: at 0, 3 and 6.
        QTest::addRow("no separator present")
            << 5 << 2 << QStringLiteral("abcdefghij")
            << QStringList{QStringLiteral("abcde"), QStringLiteral("defgh"), QStringLiteral("ghij")};
        QTest::addRow("Korean words")
            << 8 << 0 << QStringLiteral("안녕하세요 반갑습니다 좋은 하루")
            << QStringList{QStringLiteral("안녕하세요"), QStringLiteral("반갑습니다"),
                           QStringLiteral("좋은 하루")};
        QTest::addRow("Korean without separators")
            << 4 << 1 << QStringLiteral("가나다라마바사")
            << QStringList{QStringLiteral("가나다라"), QStringLiteral("라마바사")};
        // Lengths count UTF-16 units, and a pair is never cut apart.
        QTest::addRow("surrogate pairs")
            << 3 << 0 << QStringLiteral("😀😀😀")
            << QStringList{QStringLiteral("😀"), QStringLiteral("😀"), QStringLiteral("😀")};
        // The text is exactly 10 units long: the limit itself still fits.
        QTest::addRow("chunk as long as the text")
            << 10 << 0 << QStringLiteral("abc defghi") << QStringList{QStringLiteral("abc defghi")};
    }

    void splitsText()
    {
        QFETCH(int, chunkSize);
        QFETCH(int, chunkOverlap);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(splitter(chunkSize, chunkOverlap).splitText(text), expected);
    }

    // 2,500 characters without a break: three chunks, each sharing 200 characters with the one before.
    void longTextWithoutBreaksOverlapsByTheOverlap()
    {
        const QString text = alphabetText(2500);
        const QStringList chunks = splitter(1000, 200).splitText(text);
        // Each start is 1000 - 200 = 800 after the last, and the final chunk holds the remaining
        // 900. The starts fall on different letters (a, u, o), so a shifted chunk would not
        // compare equal.
        QCOMPARE(chunks, (QStringList{text.mid(0, 1000), text.mid(800, 1000), text.mid(1600)}));
    }

    // A long text of paragraphs, lines and words: every chunk fits, the chunks follow the text in
    // order, and each repeats at most 200 characters of the one before.
    void documentChunksFitAndOverlapWithinLimits()
    {
        QString text;
        for (int paragraph = 0; paragraph < 40; ++paragraph) {
            for (int line = 0; line < 6; ++line) {
                for (int word = 0; word < 9; ++word)
                    text += QStringLiteral("단어%1-%2-%3 ").arg(paragraph).arg(line).arg(word);
                text += u'\n';
            }
            text += u'\n';
        }
        const QStringList chunks = splitter(1000, 200).splitText(text);
        // Guards the loop below, which would prove little on a handful of chunks.
        QVERIFY(chunks.size() > 10);
        qsizetype searchFrom = 0;
        for (qsizetype i = 0; i < chunks.size(); ++i) {
            QVERIFY2(chunks[i].size() <= 1000, qPrintable(QString::number(chunks[i].size())));
            // Each word carries its own paragraph, line and word number, so a chunk can match at
            // one place only.
            const qsizetype at = text.indexOf(chunks[i], searchFrom);
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("chunk %1 is not in order").arg(i)));
            if (i > 0) {
                // searchFrom still holds the start of the previous chunk here, so this search
                // finds that chunk again. It may only move on to the current chunk at the end of
                // the loop body.
                const qsizetype previousEnd = text.indexOf(chunks[i - 1], searchFrom) + chunks[i - 1].size();
                QVERIFY(previousEnd - at <= 200);
                QVERIFY2(text.mid(previousEnd, at - previousEnd).trimmed().isEmpty(),
                         "text lost between chunks");
            }
            searchFrom = at;
        }
        // The highest counters of the three loops: the end of the text is not dropped, only its
        // trailing white space.
        QVERIFY(chunks.last().endsWith(QStringLiteral("단어39-5-8")));
    }

    void customSeparators()
    {
        // "ab;cd" is 5 units, and ";efghij" would make it 12, over the limit of 8. The semicolons
        // stay at the head of later chunks because trimming removes white space only.
        RecursiveCharacterTextSplitter bySemicolon({8, 0, {QStringLiteral(";"), QString()}});
        QCOMPARE(bySemicolon.splitText(QStringLiteral("ab;cd;efghij;k")),
                 (QStringList{QStringLiteral("ab;cd"), QStringLiteral(";efghij"), QStringLiteral(";k")}));
    }

    void overlapLargerThanChunkIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(hl::AppException, splitter(100, 101));
        // An overlap equal to the chunk size is the largest one accepted.
        QCOMPARE(splitter(100, 100).chunkOverlap(), 100);
    }
};

HL_REGISTER_TEST(TextSplitterTest);
#include "tst_text_splitter.moc"
