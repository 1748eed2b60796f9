#include "base/error/app_exception.h"
#include "features/ai/services/excel_parser_client.h"
#include "features/ai/services/upstage_document_parse_client.h"
#include "slow_reading_server.h"
#include "support/async_wait.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds answerLimit = 1000ms;
// The server reads 256 KiB every 20 ms. The upload then takes about twice the answer limit, while
// the client's own send buffer (up to 4 MiB on Linux), which it fills early and which the server
// drains last with no progress to show, empties in a third of it.
constexpr qint64 paceBytes = 256 * 1024;
constexpr std::chrono::milliseconds paceTick = 20ms;
constexpr qsizetype largeUpload = 24 * 1024 * 1024;

const QByteArray parseAnswer =
    R"({"elements": [{"category": "paragraph", "content": {"text": "본문"}, "page": 1}]})";
const QByteArray excelAnswer = R"({"success": true, "extracted_text": "표 내용"})";

// Sends `bytes` to `server` with the client named, and gives what it got back as text.
QString sendThrough(const QString &client, const QUrl &server, const QByteArray &bytes)
{
    if (client == QLatin1String("document parse")) {
        const hl::UpstageDocumentParseClient parser(server, answerLimit);
        const QJsonObject answer = hl::test::waitFor(
            parser.parse({QStringLiteral("big.pdf"), bytes, {}}, QStringLiteral("key")), 60000);
        return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
    }
    const hl::ExcelParserClient parser(server, answerLimit);
    return hl::test::waitFor(parser.extractText({QStringLiteral("big.xlsx"), bytes, {}}, {}), 60000)
        .value_or(QString());
}

} // namespace

// The parse services' time limits bound the wait for their answer, not the upload before it.
class ParseTimeLimitsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aSlowUploadIsNotCutShort_data() { addClientRows(); }
    void aSlowUploadIsNotCutShort()
    {
        QFETCH(QString, client);
        QFETCH(QByteArray, answer);
        QFETCH(QString, expected);
        SlowReadingServer server(paceBytes, paceTick, answer);
        QElapsedTimer clock;
        clock.start();

        const QString received = sendThrough(client, server.baseUrl(), QByteArray(largeUpload, 'x'));

        QCOMPARE(received, expected);
        QVERIFY(server.bodyBytesReceived() > largeUpload);
        // What makes the test worth its time: the upload alone outlasted the limit.
        QVERIFY2(clock.elapsed() > answerLimit.count(), qPrintable(QString::number(clock.elapsed())));
    }

    void aServerThatNeverAnswersRunsOutOfTime_data() { addClientRows(); }
    void aServerThatNeverAnswersRunsOutOfTime()
    {
        QFETCH(QString, client);
        SlowReadingServer server(1024 * 1024, 1ms, {}, true);

        QString failure;
        try {
            sendThrough(client, server.baseUrl(), QByteArrayLiteral("%PDF-1.4 small"));
        } catch (const hl::AppException &error) {
            failure = error.message();
        }

        QVERIFY2(failure.endsWith(QStringLiteral(" was silent for %1 ms").arg(answerLimit.count())),
                 qPrintable(failure));
        QVERIFY(server.bodyBytesReceived() > 0);
    }

private:
    static void addClientRows()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("document parse")
            << "document parse" << parseAnswer
            << QString::fromUtf8(QJsonDocument::fromJson(parseAnswer).toJson(QJsonDocument::Compact));
        QTest::newRow("spreadsheet") << "spreadsheet" << excelAnswer << QStringLiteral("표 내용");
    }
};

HL_REGISTER_TEST(ParseTimeLimitsTest);
#include "tst_parse_time_limits.moc"
