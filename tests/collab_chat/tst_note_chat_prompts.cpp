/*
 * Checks the pure text functions behind the note chat: the room title made from an answer, the
 * plain text of a note's content, and the banners and contexts put into prompts. They need no
 * session, server or window, so the tests compare input and output directly. Exact strings are
 * compared because blank lines, separators and labels are part of what the model gets to read.
 */
#include "features/ai/services/chat_room_title.h"
#include "features/collab/services/note_chat_prompts.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using hl::NoteChatPrompts;

class NoteChatPromptsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roomTitles_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("title");
        QTest::newRow("two lines joined by a blank") << "first line\nsecond"
                                                     << "first line second";
        // The limit is inclusive: 40 characters pass untouched, and the next row shows that 41
        // become 40 plus three dots.
        QTest::newRow("exactly 40 used whole") << QString(40, u'a') << QString(40, u'a');
        QTest::newRow("41 cut to 40 and dots") << QString(41, u'b') << QString(40, u'b') + "...";
        // With its margins this text has 46 characters. Trimming first leaves 40, so no dots are
        // added.
        QTest::newRow("trimmed before cutting") << "\n  " + QString(40, u'c') + "  \n" << QString(40, u'c');
        QTest::newRow("empty") << ""
                               << "";
    }

    void roomTitles()
    {
        QFETCH(QString, answer);
        QFETCH(QString, title);
        QCOMPARE(hl::chatRoomTitleFrom(answer), title);
    }

    void plainTextOfNotes_data()
    {
        QTest::addColumn<QJsonArray>("content");
        QTest::addColumn<QString>("text");
        // The three breaks after "Title" give one blank, the pieces are joined as they are, and
        // the break at the end disappears.
        QTest::newRow("runs of line breaks become one blank")
            << QJsonArray{QJsonObject{{"insert", "Title\n\n\nBody"}}, QJsonObject{{"insert", " more\n"}}}
            << "Title Body more";
        QTest::newRow("embeds give nothing")
            << QJsonArray{QJsonObject{{"insert", QJsonObject{{"image", "https://a.example/x.png"}}}},
                          QJsonObject{{"insert", QJsonObject{{"noteLink", "Other"}}}}}
            << "";
    }

    void plainTextOfNotes()
    {
        QFETCH(QJsonArray, content);
        QFETCH(QString, text);
        QCOMPARE(NoteChatPrompts::plainTextOf(content), text);
    }

    // A note of embeds alone still gets its banner, with nothing between the two "---" lines.
    void noteBannerWithEmptyText()
    {
        const QString banner = NoteChatPrompts::noteBanner(QStringLiteral("그림 노트"), QString());
        // An empty text leaves an empty line between the two rules.
        QVERIFY(
            banner.contains(u"a note titled \"그림 노트\".\n\n**Current Note Content:**\n---\n\n---\n\n"));
    }

    void spaceContextShowsTheFirstFifteenHits()
    {
        QList<QJsonObject> hits;
        // 17 hits, S0 to S16, so two lie beyond the limit of 15. The blanks around "text" must be
        // trimmed.
        for (int i = 0; i < 17; ++i)
            hits.append(QJsonObject{{"space_title", QStringLiteral("S%1").arg(i)},
                                    {"max_similarity", 0.875},
                                    {"avg_similarity", 0.5},
                                    {"matched_queries", QJsonArray{"a", "b"}},
                                    {"query_count", 2},
                                    {"content", "  text  "},
                                    {"search_strategy", "broad"},
                                    {"decomposition_reasoning", "why"}});
        const QString context = NoteChatPrompts::spaceContext(hits);
        // 0.875 and 0.5 are printed as 87.5% and 50.0%.
        QVERIFY(context.startsWith(
            u"출처: S0\n관련도: 87.5% (최고) / 50.0% (평균)\n매칭 쿼리: a, b\n매칭 수: 2개 "
            u"쿼리\n내용:\ntext\n\n---\n\n출처: S1\n"));
        // S14 is the fifteenth hit. The line break in the pattern keeps a longer number from
        // matching.
        QVERIFY(context.contains(u"출처: S14\n"));
        QVERIFY(!context.contains(u"출처: S15\n"));
        const QString prompt = NoteChatPrompts::spaceSystemPrompt(QStringLiteral("Q?"), hits);
        QVERIFY(prompt.contains(
            u"Original Question: Q?\nSearch Strategy: broad\nSearch Analysis: why\n\nMulti-Query "
            u"Search Results:\n출처: S0"));
    }

    void pdfChunksAreNumberedFromOne()
    {
        // Chunks keep the order given, here index 2 before 0, and are labelled 3 and 1.
        const QList<QJsonObject> chunks{QJsonObject{{"chunk_index", 2}, {"content", " third \n"}},
                                        QJsonObject{{"chunk_index", 0}, {"content", "first"}}};
        QCOMPARE(NoteChatPrompts::pdfChunks(QStringLiteral("a.pdf"), chunks),
                 QStringLiteral("📄 PDF: a.pdf\n📖 청크 3:\nthird\n\n---\n\n📄 PDF: a.pdf\n📖 청크 1:\nfirst\n"));
    }
};

HL_REGISTER_TEST(NoteChatPromptsTest);
#include "tst_note_chat_prompts.moc"
