#include "backend/backend_exception.h"
#include "base/async/spawn.h"
#include "base/error/app_exception.h"
#include "base/error/notice.h"
#include "support/async_wait.h"
#include "support/test_registry.h"
#include "ui/message_bar.h"
#include "ui/spawn_shown.h"

#include <QByteArrayView>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <QCoroTimer>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// What a failure says in the log, as a user of QT_LOGGING_RULES would filter it.
struct LogRecord
{
    QtMsgType type;
    QString area;
    QString text;
};

// The messages of the product's areas while this lives; each still reaches the handler before it.
class LogRecords
{
public:
    LogRecords()
    {
        listening = this;
        m_previous = qInstallMessageHandler(&LogRecords::handle);
    }
    ~LogRecords()
    {
        qInstallMessageHandler(m_previous);
        listening = nullptr;
    }
    LogRecords(const LogRecords &) = delete;
    LogRecords &operator=(const LogRecords &) = delete;

    QList<LogRecord> containing(const QString &part) const
    {
        QList<LogRecord> found;
        for (const LogRecord &record : m_records) {
            if (record.text.contains(part))
                found.append(record);
        }
        return found;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        const QByteArrayView area(context.category ? context.category : "");
        if (listening && area.startsWith("hl"))
            listening->m_records.append({type, QString::fromLatin1(area), message});
        if (listening && listening->m_previous)
            listening->m_previous(type, context, message);
    }

    static inline LogRecords *listening = nullptr;
    QtMessageHandler m_previous = nullptr;
    QList<LogRecord> m_records;
};

const QString backendDetail = QStringLiteral("HTTP 403 (42501): permission denied for table notes");

QCoro::Task<void> failLater(std::function<void()> beforeFailing = {})
{
    co_await QCoro::sleepFor(20ms);
    if (beforeFailing)
        beforeFailing();
    throw hl::AppException(backendDetail);
}

// A page in a window of its own, as the router shows one.
struct Page
{
    Page()
    {
        window.resize(600, 400);
        page = new QWidget(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(page);
        window.show();
    }

    hl::MessageBar *bar() const { return window.findChild<hl::MessageBar *>(QStringLiteral("messageBar")); }

    QWidget window;
    QPointer<QWidget> page;
};

} // namespace

// Work a page starts without awaiting it: its failure reaches the page's bar in the product's words and
// the log as a warning with the detail, and never the screen with the detail.
class SpawnShownTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aFailureIsAWarningInTheLogAndTheProductsWordsOnScreen_data()
    {
        QTest::addColumn<QString>("ownWords");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the page's own words")
            << QStringLiteral("노트를 열지 못했습니다.") << QStringLiteral("노트를 열지 못했습니다.");
        QTest::newRow("no words of its own") << QString() << hl::genericFailureText;
    }

    void aFailureIsAWarningInTheLogAndTheProductsWordsOnScreen()
    {
        QFETCH(QString, ownWords);
        QFETCH(QString, shown);
        Page page;
        const LogRecords log;
        if (ownWords.isNull())
            hl::spawn(page.page, failLater(), QStringLiteral("Error opening note: "));
        else
            hl::spawn(page.page, failLater(), QStringLiteral("Error opening note: "), ownWords);

        QTRY_VERIFY(page.bar());
        QCOMPARE(page.bar()->text(), shown);
        QCOMPARE(page.bar()->colour(), hl::noticeColour(hl::Severity::Failure));
        const QList<LogRecord> lines = log.containing(backendDetail);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().type, QtWarningMsg);
        QCOMPARE(lines.first().text, QStringLiteral("Error opening note: ") + backendDetail);
        QVERIFY2(lines.first().area.startsWith(QStringLiteral("hl.")), qPrintable(lines.first().area));
    }

    // Background work without a page logs its failure as a warning too, so that failures stand apart
    // from the info lines of ordinary work.
    void backgroundWorkLogsItsFailureAsAWarning()
    {
        const LogRecords log;
        hl::printLine(QStringLiteral("Saving note"));
        hl::spawn(failLater(), QStringLiteral("Error saving note on route exit: "));
        QTRY_COMPARE(log.containing(backendDetail).size(), 1);
        QCOMPARE(log.containing(backendDetail).first().type, QtWarningMsg);
        QCOMPARE(log.containing(QStringLiteral("Saving note")).first().type, QtInfoMsg);
    }

    // Work that told the user in its own words before it failed, and says so, keeps them on screen.
    void wordsTheTaskShowedStay()
    {
        Page page;
        const LogRecords log;
        auto told = [](QWidget *shownIn) -> QCoro::Task<void> {
            try {
                co_await failLater();
            } catch (...) {
                const hl::Notice notice =
                    hl::Notice::failure(QStringLiteral("댓글 삭제 중 오류가 발생했습니다."));
                hl::showNotice(shownIn, notice);
                throw hl::NoticedFailure::told(notice, std::current_exception());
            }
        };
        hl::spawn(page.page, told(page.page), QStringLiteral("Error deleting comment: "));
        QTRY_COMPARE(log.containing(backendDetail).size(), 1);
        QCOMPARE(log.containing(backendDetail).first().text,
                 QStringLiteral("Error deleting comment: ") + backendDetail);
        QVERIFY(page.bar());
        QCOMPARE(page.bar()->text(), QStringLiteral("댓글 삭제 중 오류가 발생했습니다."));
    }

    // A failure that comes with its notice is shown in those words, in the failure colour, and its
    // cause reaches the log once.
    void aFailuresOwnNoticeIsShown()
    {
        Page page;
        const LogRecords log;
        auto noticed = []() -> QCoro::Task<void> {
            try {
                co_await failLater();
            } catch (...) {
                throw hl::NoticedFailure(hl::Notice::failure(QStringLiteral("노트를 저장하지 못했습니다.")),
                                         std::current_exception());
            }
        };
        hl::spawn(page.page, noticed(), QStringLiteral("Error saving note: "), QStringLiteral("다른 말"));
        QTRY_VERIFY(page.bar());
        QCOMPARE(page.bar()->text(), QStringLiteral("노트를 저장하지 못했습니다."));
        QCOMPARE(page.bar()->colour(), hl::noticeColour(hl::Severity::Failure));
        QCOMPARE(log.containing(backendDetail).size(), 1);
        QCOMPARE(log.containing(backendDetail).first().text,
                 QStringLiteral("Error saving note: ") + backendDetail);
    }

    // A bar the window showed for something else while the work ran (a "copied" notice) does not
    // count as telling the user of the work's failure.
    void anUnrelatedBarDoesNotHideAFailure()
    {
        Page page;
        const LogRecords log;
        hl::spawn(page.page, failLater([&page] {
                      hl::showMessageBar(page.page, QStringLiteral("복사되었습니다."),
                                         {.severity = hl::Severity::Success});
                  }),
                  QStringLiteral("Error deleting comment: "), QStringLiteral("댓글을 삭제하지 못했습니다."));
        QTRY_COMPARE(log.containing(backendDetail).size(), 1);
        QVERIFY(page.bar());
        QCOMPARE(page.bar()->text(), QStringLiteral("댓글을 삭제하지 못했습니다."));
        QCOMPARE(page.bar()->colour(), hl::noticeColour(hl::Severity::Failure));
    }

    // A server that cannot be reached or refuses is said as such after the action's words; the
    // server's own text stays in the log.
    void aCauseTheUserCanActOnIsSaid_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("shown");
        const QString lead = QStringLiteral("글을 올리지 못했습니다.");
        const QString retry = QStringLiteral("잠시 후 다시 시도해 주세요.");
        const QString unreachable = QStringLiteral(" 서버에 연결할 수 없습니다. ");
        const QString checkConnection = QStringLiteral("연결을 확인하고 다시 시도해 주세요.");
        QTest::newRow("no answer") << 0 << QString() << lead << lead + unreachable + checkConnection;
        QTest::newRow("no answer, the words say what to do")
            << 0 << QString() << lead + u' ' + retry << lead + unreachable + retry;
        QTest::newRow("gateway without its database")
            << 503 << QString() << lead << lead + unreachable + checkConnection;
        QTest::newRow("row-level security")
            << 403 << QStringLiteral("42501") << lead << lead + QStringLiteral(" 권한이 없습니다.");
        // Trying again would be refused again: what the words say to do is left out.
        QTest::newRow("row-level security, the words say to try again")
            << 403 << QStringLiteral("42501") << lead + u' ' + checkConnection
            << lead + QStringLiteral(" 권한이 없습니다.");
        QTest::newRow("anything else") << 500 << QStringLiteral("XX000") << lead + u' ' + retry
                                       << lead + u' ' + retry;
    }

    void aCauseTheUserCanActOnIsSaid()
    {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, words);
        QFETCH(QString, shown);
        Page page;
        const LogRecords log;
        auto fail = [](int status, QString code) -> QCoro::Task<void> {
            co_await QCoro::sleepFor(20ms);
            throw hl::backend::BackendException(status, code, backendDetail);
        };
        hl::spawn(page.page, fail(status, code), QStringLiteral("Error adding post: "), words);
        QTRY_VERIFY(page.bar());
        QCOMPARE(page.bar()->text(), shown);
        QCOMPARE(log.containing(backendDetail).size(), 1);
    }

    // A page closed before its work failed is not shown again; the log still says what failed.
    void aClosedPageOnlyLogs()
    {
        Page page;
        const LogRecords log;
        hl::spawn(page.page, failLater(), QStringLiteral("Error loading posts: "));
        delete page.page;
        QTRY_COMPARE(log.containing(backendDetail).size(), 1);
        QCOMPARE(log.containing(backendDetail).first().type, QtWarningMsg);
        QVERIFY(!page.bar());
    }
};

HL_REGISTER_TEST(SpawnShownTest);
#include "tst_spawn_shown.moc"
