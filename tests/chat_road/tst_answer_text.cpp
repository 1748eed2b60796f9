/*
 * Table tests for three pieces of text work: a room title made from an answer, the split of a
 * reply into thinking and normal text, and the lines a space search hit turns into for the prompt.
 * No server or session takes part; each case gives text or JSON to a function and compares the
 * result exactly, with blanks and line breaks.
 */
#include "features/ai/services/chat_room_title.h"
#include "features/chat/services/space_hit_text.h"
#include "features/chat/services/thinking_split.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Malformed text gives an empty object and no error, so a typing mistake in a row shows up as a
// wrong source line further on.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

class AnswerTextTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Line breaks turn into blanks, the ends are trimmed, and a title of more than 40 characters
    // keeps 40 and gains three dots. The cut comes after the joining: 20 c, a blank and 25 d are
    // 46 characters, of which 20, 1 and 19 remain.
    void roomTitles_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("title");
        QTest::newRow("line break") << "Hello\nworld"
                                    << "Hello world";
        QTest::newRow("blanks trimmed") << "\n  Hi \n"
                                        << "Hi";
        QTest::newRow("40 characters whole") << QString(40, u'a') << QString(40, u'a');
        QTest::newRow("41 characters cut") << QString(41, u'b') << QString(40, u'b') + "...";
        QTest::newRow("cut after joining lines") << QString(20, u'c') + "\n" + QString(25, u'd')
                                                 << QString(20, u'c') + " " + QString(19, u'd') + "...";
        // An empty answer gives an empty title; no default is put in its place here.
        QTest::newRow("empty") << ""
                               << "";
    }

    void roomTitles()
    {
        QFETCH(QString, answer);
        QFETCH(QString, title);
        QCOMPARE(hl::chatRoomTitleFrom(answer), title);
    }

    // Closed think blocks move to the thinking part. Without one, a first paragraph that is a tool
    // log or extracted content does, up to the first blank line, and later paragraphs stay as they
    // are. If neither applies, the text comes back unchanged, trailing breaks included.
    void thinkingSplits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("thinking");
        QTest::addColumn<QString>("normal");
        QTest::newRow("think block") << "<think>plan</think>Answer"
                                     << "plan"
                                     << "Answer";
        QTest::newRow("tool log paragraph") << "Function call log\n\nThe answer"
                                            << "Function call log"
                                            << "The answer";
        QTest::newRow("extracted content") << "Extracted content: x\n\nA\n\nB"
                                           << "Extracted content: x"
                                           << "A\n\nB";
        QTest::newRow("plain") << "Plain answer\n\n"
                               << ""
                               << "Plain answer\n\n";
        // A block without its closing tag is not split, not even at the blank line inside it.
        QTest::newRow("block still open") << "<think>plan\n\nmore"
                                          << ""
                                          << "<think>plan\n\nmore";
        // Each block is trimmed and the blocks are joined with a blank line, so "a\nb" and " c "
        // give "a\nb\n\nc". The text between and after the blocks is closed up without a gap.
        QTest::newRow("blocks across lines, in order") << "<think>a\nb</think>X<think> c </think>\n\nY"
                                                       << "a\nb\n\nc"
                                                       << "X\n\nY";
        // A block of blanks does not count as thinking, and the text then keeps its tags.
        QTest::newRow("empty block only") << "<think> </think>Answer"
                                          << ""
                                          << "<think> </think>Answer";
        QTest::newRow("tag case matters") << "<THINK>plan</THINK>A"
                                          << ""
                                          << "<THINK>plan</THINK>A";
    }

    void thinkingSplits()
    {
        QFETCH(QString, text);
        QFETCH(QString, thinking);
        QFETCH(QString, normal);
        const hl::ThinkingSplit split = hl::ThinkingSplit::_parseThinkingContent(text);
        QCOMPARE(split.thinking, thinking);
        QCOMPARE(split.normal, normal);
    }

    void hitSources_data()
    {
        QTest::addColumn<QJsonObject>("hit");
        QTest::addColumn<QString>("source");
        QTest::newRow("video with timestamp link")
            << json(R"({"metadata": {"content_type": "youtube_transcript", "title": "Talk", "author": "Kim",
                        "start_time": "1:00", "end_time": "2:00", "timestamp_url": "https:\u002F/v/t",
                        "original_url": "https:\u002F/v"}})")
            << "🎬 Talk (by Kim, 1:00-2:00) - https://v/t";
        QTest::newRow("video without timestamp link")
            << json(R"({"metadata": {"content_type": "youtube_transcript", "title": "Talk", "author": "Kim",
                        "start_time": "1:00", "end_time": "2:00", "original_url": "https:\u002F/v"}})")
            << "🎬 Talk (by Kim, 1:00-2:00) - https://v";
        QTest::newRow("video without anything")
            << json(R"({"metadata": {"content_type": "youtube_transcript"}})")
            << "🎬 제목 없음 (by 작성자 없음, -) - ";
        // file_type wins over file_extension, which the different case of the two values makes
        // visible.
        QTest::newRow("document with type")
            << json(R"({"metadata": {"content_type": "document", "file_name": "a.pdf", "file_type": "pdf",
                        "file_extension": "PDF"}})")
            << "📄 a.pdf (pdf)";
        QTest::newRow("document with extension only")
            << json(
                   R"({"metadata": {"content_type": "document", "file_name": "a.hwp", "file_extension": "hwp"}})")
            << "📄 a.hwp (hwp)";
        QTest::newRow("document with neither")
            << json(R"({"metadata": {"content_type": "document"}})") << "📄 파일명 없음 (문서)";
        QTest::newRow("other kind")
            << json(R"({"space_title": "Garden", "metadata": {"content_type": "note"}})") << "📋 Garden";
        // A hit without metadata is treated like one of an unknown kind: both fall back to the
        // title of the space.
        QTest::newRow("no metadata") << json(R"({"space_title": "Garden"})") << "📋 Garden";
    }

    void hitSources()
    {
        QFETCH(QJsonObject, hit);
        QFETCH(QString, source);
        QCOMPARE(hl::SpaceHitText::sourceLine(hit), source);
    }

    // Without a title in the metadata the source line serves as title too. The content is trimmed
    // and ends with one line break, so "  body \n" becomes "body\n".
    void aHitIsTitledByItsMetadataOrItsSource()
    {
        QCOMPARE(hl::SpaceHitText::format(json(R"({"space_title": "G", "content": "  body \n",
                                                   "metadata": {"title": "Notes"}})")),
                 QStringLiteral("제목: Notes\n출처: 📋 G\n내용:\nbody\n"));
        QCOMPARE(hl::SpaceHitText::format(json(R"({"space_title": "G", "content": "body"})")),
                 QStringLiteral("제목: 📋 G\n출처: 📋 G\n내용:\nbody\n"));
    }

    void thePromptTakesFifteenHits()
    {
        QList<QJsonObject> hits;
        for (int i = 0; i < 20; ++i)
            hits << QJsonObject{{"space_title", "S"}, {"content", QString::number(i)}};
        const QString text = hl::SpaceHitText::joined(hits, 15);
        // 15 hits have 14 separators between them, none at the end. The hits count from 0, so the
        // last one taken has the content 14.
        QCOMPARE(text.count(QStringLiteral("\n---\n\n")), 14);
        QVERIFY(text.endsWith(u"내용:\n14\n"));
    }
};

HL_REGISTER_TEST(AnswerTextTest);
#include "tst_answer_text.moc"
