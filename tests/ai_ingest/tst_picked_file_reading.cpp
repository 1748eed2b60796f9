#include "features/ai/models/picked_file.h"
#include "features/ai/services/excel_parser_client.h"
#include "features/ai/services/upstage_document_parse_client.h"
#include "slow_reading_server.h"
#include "support/async_wait.h"
#include "support/test_registry.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <thread>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

const QByteArray pickedParseAnswer =
    R"({"elements": [{"category": "paragraph", "content": {"text": "본문"}, "page": 1}]})";
const QByteArray pickedExcelAnswer = R"({"success": true, "extracted_text": "표 내용"})";

QString sendPicked(const QString &client, const QUrl &server, const hl::PickedFile &file)
{
    if (client == QLatin1String("document parse")) {
        const hl::UpstageDocumentParseClient parser(server, 10s);
        const QJsonObject answer = hl::test::waitFor(parser.parse(file, QStringLiteral("key")), 60000);
        return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
    }
    const hl::ExcelParserClient parser(server, 10s);
    return hl::test::waitFor(parser.extractText(file, {}), 60000).value_or(QString());
}

} // namespace

// A file the user picked is read from its path off the event loop, however long the read takes.
class PickedFileReadingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readingDoesNotStallTheEventLoop_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("document parse")
            << "document parse"
            << "picked.pdf" << pickedParseAnswer
            << QString::fromUtf8(QJsonDocument::fromJson(pickedParseAnswer).toJson(QJsonDocument::Compact));
        QTest::newRow("spreadsheet") << "spreadsheet"
                                     << "picked.xlsx" << pickedExcelAnswer << QStringLiteral("표 내용");
    }

    // The picked path is a pipe whose writer comes only once the event loop has ticked a few times: a
    // read on the GUI thread would wait for it with the loop stopped, and the writer would come in only
    // by its own last resort.
    void readingDoesNotStallTheEventLoop()
    {
        QFETCH(QString, client);
        QFETCH(QString, name);
        QFETCH(QByteArray, answer);
        QFETCH(QString, expected);
        QTemporaryDir folder;
        const QString pipePath = folder.filePath(name);
        QVERIFY(mkfifo(QFile::encodeName(pipePath).constData(), 0600) == 0);
        const QByteArray content("%PDF-1.4 picked by the user");
        SlowReadingServer server(1024 * 1024, 1ms, answer);

        std::atomic<bool> loopRan{false};
        bool letInByTheLoop = false;
        // Joined however the test ends, so that a failure never leaves it running.
        std::jthread writer([&] {
            for (int waited = 0; waited < 1000 && !loopRan; ++waited)
                std::this_thread::sleep_for(10ms);
            letInByTheLoop = loopRan;
            QFile pipe(pipePath);
            if (pipe.open(QIODevice::WriteOnly))
                pipe.write(content);
        });
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] {
            if (++ticks == 3)
                loopRan = true;
        });
        timer.start(5);

        const QString received =
            sendPicked(client, server.baseUrl(), hl::PickedFile{name, std::nullopt, pipePath});
        writer.join();

        QVERIFY(letInByTheLoop);
        QCOMPARE(received, expected);
        QVERIFY(server.bodyBytesReceived() > content.size());
    }
};

HL_REGISTER_TEST(PickedFileReadingTest);
#include "tst_picked_file_reading.moc"
