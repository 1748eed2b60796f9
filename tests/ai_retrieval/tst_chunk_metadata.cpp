/*
 * Checks the metadata generated for a text chunk: a leading time range such as [1:05 - 2:10] marks
 * it as a transcript and adds times in seconds, and a chunk without one is a document. Each row
 * supplies the chunk and the caller's file metadata, and the test removes the common entries
 * before comparing what remains with the row's expected object.
 */
#include "features/ai/services/chunk_metadata.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

class ChunkMetadataTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void transcriptRangesAreRead_data()
    {
        QTest::addColumn<QString>("chunk");
        QTest::addColumn<QJsonObject>("fileMetadata");
        // The expected entries besides file_name, chunk_index, total_chunks and created_at.
        QTest::addColumn<QJsonObject>("expected");
        const QString video = QStringLiteral("https://www.youtube.com/watch?v=abc");
        const QString shortLink = QStringLiteral("https://youtu.be/x?t=3s&list=L");

        // Leading blanks are allowed. 1:05 is 65 s and 2:10 is 130 s, which leaves a duration of
        // 65. Without an original_url there is no timestamp_url.
        QTest::newRow("range") << "  [1:05 - 2:10] so we start" << QJsonObject()
                               << QJsonObject{
                                      {"start_time", "1:05"},   {"end_time", "2:10"},
                                      {"start_seconds", 65},    {"end_seconds", 130},
                                      {"duration_seconds", 65}, {"content_type", "youtube_transcript"}};
        // The blanks around the dash are optional. 12:00 gives 720 s, and since the link already
        // has a query, the start is appended with an ampersand.
        QTest::newRow("tight, two-digit minutes")
            << "[12:00-13:30]x" << QJsonObject{{"original_url", video}}
            << QJsonObject{{"original_url", video},
                           {"start_time", "12:00"},
                           {"end_time", "13:30"},
                           {"start_seconds", 720},
                           {"end_seconds", 810},
                           {"duration_seconds", 90},
                           {"timestamp_url", QString(video + "&t=720s")},
                           {"content_type", "youtube_transcript"}};
        // The existing t=3s becomes t=7s where it stands, so the list parameter after it is kept
        // and t does not occur twice.
        QTest::newRow("earlier t replaced in place")
            << "[0:07 - 0:09] hi" << QJsonObject{{"original_url", shortLink}}
            << QJsonObject{{"original_url", shortLink},
                           {"start_time", "0:07"},
                           {"end_time", "0:09"},
                           {"start_seconds", 7},
                           {"end_seconds", 9},
                           {"duration_seconds", 2},
                           {"timestamp_url", QStringLiteral("https://youtu.be/x?t=7s&list=L")},
                           {"content_type", "youtube_transcript"}};
        // A time with hours does not match, so the chunk is a plain document with no time entries
        // at all.
        QTest::newRow("hours are no range")
            << "[1:02:03 - 1:05:00] later" << QJsonObject() << QJsonObject{{"content_type", "document"}};
        QTest::newRow("range not at the start")
            << "see [1:05 - 2:10]" << QJsonObject() << QJsonObject{{"content_type", "document"}};
        // content_type is set from the chunk even if the caller supplied one, while url and
        // file_name are taken from the caller. The file_name is missing below because the test
        // checks it separately.
        QTest::newRow("caller's kind replaced")
            << "plain"
            << QJsonObject{{"content_type", "web_page"}, {"url", "https://e.com"}, {"file_name", "mine"}}
            << QJsonObject{{"content_type", "document"}, {"url", "https://e.com"}};
    }

    void transcriptRangesAreRead()
    {
        QFETCH(QString, chunk);
        QFETCH(QJsonObject, fileMetadata);
        QFETCH(QJsonObject, expected);
        const QDateTime now(QDate(2026, 12, 14), QTime(22, 5), Qt::LocalTime);

        QJsonObject metadata =
            hl::ChunkMetadata::generate(chunk, QStringLiteral("talk.txt"), 2, 5, fileMetadata, now);

        // An entry of the caller wins over the ones made here.
        const QString fileName = fileMetadata.value("file_name").toString(QStringLiteral("talk.txt"));
        // take() removes each entry as it is checked, so the final comparison covers exactly the
        // rest and fails on an unexpected key.
        QCOMPARE(metadata.take("file_name").toString(), fileName);
        QCOMPARE(metadata.take("chunk_index").toInt(), 2);
        QCOMPARE(metadata.take("total_chunks").toInt(), 5);
        // Only the start is compared, which leaves room for a fraction of a second or a zone
        // offset.
        QVERIFY(metadata.take("created_at").toString().startsWith(QLatin1String("2026-12-14T22:05:00")));
        QCOMPARE(metadata, expected);
    }
};

HL_REGISTER_TEST(ChunkMetadataTest);
#include "tst_chunk_metadata.moc"
