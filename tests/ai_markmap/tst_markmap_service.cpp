/*
 * Drives the markmap service from a model's reply to a page file on disk, with a fake OpenAI
 * server, fake windows and a temporary folder in place of the real ones. openMarkmap() has the
 * model restructure the text, strips code fences from the reply, writes the page and launches it
 * in a window; the tests then read the page back through markdownOfPage(). The service comes from
 * the shared provider container, so init() gives it new fakes and settings before a test, and
 * cleanup() waits until its windows and files are gone.
 */
#include "base/error/app_exception.h"
#include "base/state/provider_container.h"
#include "expected_markmap_prompt.h"
#include "fake_web_view_window_factory.h"
#include "features/ai/services/markmap_service.h"
#include "llm/providers/llm_endpoints.h"
#include "page_data.h"
#include "support/async_wait.h"
#include "support/llm_fakes/fake_openai_server.h"
#include "support/test_providers.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using hl::MarkmapService;
using hl::MarkmapSettings;
using hl::test::FakeWebViewWindowFactory;

namespace {

using namespace std::chrono_literals;

// The delays are short but keep their order: a window closes itself after 200 ms and its file goes
// 100 ms later, which leaves a test time to see the file outlive the window.
MarkmapSettings quickSettings()
{
    MarkmapSettings settings;
    settings.statusCheckDelay = 10ms;
    settings.autoCloseDelay = 200ms;
    settings.closeWait = 10ms;
    settings.deleteDelay = 100ms;
    return settings;
}

// Gives a null string when the file cannot be opened, so a missing page shows up as a failed
// comparison in the test.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class MarkmapServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each data row as well, so a row starts with an empty folder, a
    // server without earlier requests and a factory without windows.
    void init()
    {
        m_temp = std::make_unique<QTemporaryDir>();
        // The service puts its folder below TEMP, so this must be set before a map is opened.
        qputenv("TEMP", QFile::encodeName(m_temp->path()));
        m_server = std::make_unique<hl::test::FakeOpenAIServer>();
        // The row with sk-wrong relies on the server refusing other keys.
        m_server->setExpectedKey(QStringLiteral("sk-test"));
        hl::test::providers()
            .read(hl::llm::llmEndpointsProvider)
            ->setBaseUrl(hl::llm::LlmService::OpenAI, m_server->baseUrl());
        auto factory = std::make_unique<FakeWebViewWindowFactory>();
        // The pointer is taken before the move, which leaves the local unique_ptr empty.
        m_factory = factory.get();
        service().setWebViewFactory(std::move(factory));
        service().setSettings(quickSettings());
    }
    void cleanup()
    {
        // Let every timer of the last test run out before its temporary folder goes.
        QTRY_VERIFY(!service().isWebviewOpen());
        // A closed window is not enough: its file stays listed until deleteDelay has passed, and a
        // timer still pending would fire during the next test.
        QTRY_VERIFY(service().tempFiles().isEmpty());
        // The endpoints outlive the test, so they must not keep pointing at its server.
        hl::test::providers().read(hl::llm::llmEndpointsProvider)->resetBaseUrls();
        qunsetenv("TEMP");
    }

    void removesCodeFences_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");

        QTest::newRow("fence tagged markdown")
            << QStringLiteral("```markdown\n# A\n- b\n```") << QStringLiteral("# A\n- b");
        QTest::newRow("no fence") << QStringLiteral("# A\n- b") << QStringLiteral("# A\n- b");
        QTest::newRow("blanks around the fence")
            << QStringLiteral("  ```markdown\n# A\n```  \n") << QStringLiteral("# A");
        QTest::newRow("bare fence") << QStringLiteral("```\n# A\n```") << QStringLiteral("# A");
        QTest::newRow("blank lines after the tag go too")
            << QStringLiteral("```markdown\n\n\n# A") << QStringLiteral("# A");
        // The neighbours of a removed fence stay one line feed apart, so no blank line is left
        // where the fence stood.
        QTest::newRow("every fence line, not only the outer ones")
            << QStringLiteral("# A\n```\ncode\n```\n## B") << QStringLiteral("# A\ncode\n## B");
        // Only the markdown tag goes together with its fence; python stays behind as text.
        QTest::newRow("another language keeps its tag as a line")
            << QStringLiteral("```python\nprint(1)\n```") << QStringLiteral("python\nprint(1)");
        // The blanks on both sides of the fence go, but the line feed must stay, or the result
        // would be "Usenext".
        QTest::newRow("a fence at a line end")
            << QStringLiteral("Use ```  \nnext") << QStringLiteral("Use\nnext");
        // Runs of one or two backticks are not fences; it takes three.
        QTest::newRow("inline code stays")
            << QStringLiteral("# `a` and ``b``") << QStringLiteral("# `a` and ``b``");
        QTest::newRow("empty") << QString() << QString();
    }
    void removesCodeFences()
    {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        QCOMPARE(MarkmapService::_removeCodeBlocks(reply), expected);
    }

    // The rows hold text that could end the data element, open a comment or break a script line if
    // it reached the page unescaped.
    void pageKeepsHostileTextAsData_data()
    {
        QTest::addColumn<QString>("markdown");

        QTest::newRow("script end tag") << QStringLiteral("# A\n</script><script>alert(1)</script>");
        // Inside a script element, <!-- followed by <script puts the HTML parser in a state where
        // the next </script> does not end the element, so the page's own end tag would be
        // swallowed.
        QTest::newRow("comment opener") << QStringLiteral("<!-- <script>");
        // JSON allows these two characters unescaped, yet JavaScript counts them as line
        // terminators.
        QTest::newRow("line and paragraph separators") << QStringLiteral("# A\u2028B\u2029C");
        QTest::newRow("backticks and quotes") << QStringLiteral("```js\n`${x}`\n``` \"' \\");
        // Entities are not decoded inside a script element, so &lt; must come back as the same
        // four characters. The end tag adds upper case and a blank before the bracket.
        QTest::newRow("entity") << QStringLiteral("&lt;b&gt; & </SCRIPT >");
    }
    void pageKeepsHostileTextAsData()
    {
        QFETCH(QString, markdown);
        const QString page = service()._generateMarkmapHTML(markdown);
        // A page for harmless text serves as the baseline, so the template can gain scripts of its
        // own without new numbers here.
        const QString plain = service()._generateMarkmapHTML(QStringLiteral("# A"));

        // Comes first for a reason: simply dropping the awkward characters would pass the checks
        // below, but not this one.
        QCOMPARE(hl::test::markdownOfPage(page), markdown);
        // No element more or less than for plain text, and the template element stays empty.
        QCOMPARE(page.count(QStringLiteral("</script"), Qt::CaseInsensitive),
                 plain.count(QStringLiteral("</script"), Qt::CaseInsensitive));
        QCOMPARE(page.count(QStringLiteral("<script"), Qt::CaseInsensitive),
                 plain.count(QStringLiteral("<script"), Qt::CaseInsensitive));
        QVERIFY(page.contains(QStringLiteral("<script type=\"text/template\">\n\n</script>")));
        QVERIFY(!page.contains(QChar(0x2028)));
        QVERIFY(!page.contains(QChar(0x2029)));
        QVERIFY(!page.contains(QStringLiteral("<!--")));
    }

    void pageLoadsBundledScriptsUnlessTheCdnIsChosen()
    {
        // init() left useCdn at its default, which means the bundled script.
        const QString local = service()._generateMarkmapHTML(QStringLiteral("# A"));
        QVERIFY(local.contains(QStringLiteral("src=\"qrc:/markmap/markmap-autoloader.js\"")));
        QVERIFY(!local.contains(QStringLiteral("https://")));

        MarkmapSettings cdn = quickSettings();
        cdn.useCdn = true;
        cdn.cdnHost = QStringLiteral("cdn.example.org");
        service().setSettings(cdn);
        const QString remote = service()._generateMarkmapHTML(QStringLiteral("# A"));
        QVERIFY(
            remote.contains(QStringLiteral("src=\"https://cdn.example.org/npm/markmap-autoloader@latest\"")));
        QVERIFY(!remote.contains(QStringLiteral("qrc:")));
    }

    void opensTheRestructuredMarkdown()
    {
        // The reply is fenced, so the page check further down also covers fence removal within the
        // whole flow.
        m_server->setScript(hl::test::ChatScript().text(QStringLiteral("```markdown\n# 제목\n- 항목\n```")));
        hl::test::waitFor(service().openMarkmap(QStringLiteral("원문"), QStringLiteral("sk-test"),
                                                QStringLiteral("OpenAI-4.1")));

        const QJsonObject request = m_server->lastRequest().json();
        QCOMPARE(request.value(QStringLiteral("temperature")).toDouble(), 0.3);
        const QJsonArray messages = request.value(QStringLiteral("messages")).toArray();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.at(0)[QStringLiteral("role")].toString(), QStringLiteral("system"));
        const QString system = messages.at(0)[QStringLiteral("content")].toString();
        QCOMPARE(system, expected::markmapSystemMessage());
        // Guards against the expected text and the product being changed together. The size counts
        // UTF-16 units, not letters.
        QCOMPARE(system.size(), 974);
        QCOMPARE(messages.at(1)[QStringLiteral("content")].toString(),
                 expected::markmapUserMessageForOriginal());

        QCOMPARE(m_factory->windows().size(), 1);
        const auto window = m_factory->windows().first();
        QCOMPARE(window->userAgentName(), QStringLiteral(" MarkmapViewer/2.0.0"));
        QCOMPARE(m_factory->lastConfig().title, QStringLiteral("🧠 AI Response Markmap - Markmap"));
        QCOMPARE(window->evaluated().size(), 3);
        // toLocalFile() gives an empty string for a URL that is not a file, so the folder check
        // below would fail for any other address.
        const QString path = window->launched().toLocalFile();
        QCOMPARE(QFileInfo(path).dir().path(), m_temp->path() + u"/hearthloom-markmap");
        QVERIFY(QFileInfo(path).fileName().startsWith(u"markmap_"));
        QCOMPARE(hl::test::markdownOfPage(readAll(path)), QStringLiteral("# 제목\n- 항목"));
        QVERIFY(service().isWebviewOpen());

        // The auto-close timer shuts the window, and the file goes shortly after.
        QTRY_COMPARE(window->closeCount(), 1);
        QVERIFY(!service().isWebviewOpen());
        // The file outlives the window by deleteDelay, 100 ms here, so this has to follow the
        // close directly.
        QVERIFY(QFile::exists(path));
        QTRY_VERIFY(!QFile::exists(path));
        QVERIFY(service().tempFiles().isEmpty());
    }

    void showsTheGivenTextWhenTheModelFails_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("finishReason");
        // Only the key is wrong here; the finish reason is that of a normal answer.
        QTest::newRow("key refused") << "sk-wrong"
                                     << "stop";
        // Half a restructured map must not be drawn as if it were the whole text.
        QTest::newRow("answer cut off") << "sk-test"
                                        << "length";
    }

    void showsTheGivenTextWhenTheModelFails()
    {
        QFETCH(QString, key);
        QFETCH(QString, finishReason);
        // A readable reply is scripted for both rows, so finding the given text on the page proves
        // that the reply was not used.
        m_server->setScript(
            hl::test::ChatScript().text(QStringLiteral("# 원래 제목\n- 잘린")).finish(finishReason));
        hl::test::waitFor(service().openMarkmap(QStringLiteral("# 원래 제목\n- 그대로"), key,
                                                QStringLiteral("OpenAI-4.1")));
        const QString path = m_factory->windows().first()->launched().toLocalFile();
        QCOMPARE(hl::test::markdownOfPage(readAll(path)), QStringLiteral("# 원래 제목\n- 그대로"));
        // Closing by hand saves cleanup() the wait for the 200 ms auto-close; the file's deletion
        // still takes its 100 ms.
        m_factory->windows().first()->close();
    }

    void refusesBeforeWritingAnything_data()
    {
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");

        QTest::newRow("no web view") << false << QStringLiteral("# A")
                                     << QStringLiteral("웹뷰를 사용할 수 없습니다.");
        QTest::newRow("blank text") << true << QStringLiteral(" \n\t")
                                    << QStringLiteral("마크다운 내용이 비어있습니다.");
    }
    void refusesBeforeWritingAnything()
    {
        QFETCH(bool, available);
        QFETCH(QString, text);
        QFETCH(QString, message);
        auto factory = std::make_unique<FakeWebViewWindowFactory>(available);
        // Must follow the change of factory, or the last checks would look at the one from init().
        m_factory = factory.get();
        service().setWebViewFactory(std::move(factory));

        try {
            hl::test::waitFor(
                service().openMarkmap(text, QStringLiteral("sk-test"), QStringLiteral("OpenAI-4.1")));
            // QFAIL also leaves the function, so a call that does not throw never gets to the
            // checks below.
            QFAIL("openMarkmap succeeded");
        } catch (const hl::AppException &error) {
            QCOMPARE(error.message(), message);
        }
        // No window, no request and no file: the refusal has to come before the model is asked, so
        // there is nothing to undo.
        QVERIFY(m_factory->windows().isEmpty());
        QVERIFY(m_server->requests().isEmpty());
        QVERIFY(QDir(m_temp->path()).isEmpty());
    }

    void reportsAFileThatCannotBeWritten()
    {
        // TEMP names a file, so the folder cannot be made.
        QFile blocker(m_temp->filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("TEMP", QFile::encodeName(blocker.fileName()));
        // With a good reply scripted, the folder is what fails. A failing model would not throw
        // but fall back to the given text.
        m_server->setScript(hl::test::ChatScript().text(QStringLiteral("# A")));

        QVERIFY_THROWS_EXCEPTION(hl::AppException, hl::test::waitFor(service().openMarkmap(
                                                       QStringLiteral("# A"), QStringLiteral("sk-test"),
                                                       QStringLiteral("OpenAI-4.1"))));
        QVERIFY(m_factory->windows().isEmpty());
        // A failed attempt must not leave the service believing that a window is open, since
        // cleanup() waits for that state to end.
        QVERIFY(!service().isWebviewOpen());
    }

    void aSecondMapClosesTheFirstWindow()
    {
        MarkmapSettings settings = quickSettings();
        // A minute keeps the auto-close out of this test, so the closes come from the second
        // openMarkmap() and from the test itself.
        settings.autoCloseDelay = 60s;
        // The first window closes when the second map is asked for; its file's deletion must come due
        // after the second window is up, however long the model takes to answer on a busy machine.
        settings.deleteDelay = 1s;
        service().setSettings(settings);
        m_server->setScript(hl::test::ChatScript().text(QStringLiteral("# A")));
        hl::test::waitFor(service().openMarkmap(QStringLiteral("one"), QStringLiteral("sk-test"),
                                                QStringLiteral("OpenAI-4.1")));
        QTest::qWait(2);
        hl::test::waitFor(service().openMarkmap(QStringLiteral("two"), QStringLiteral("sk-test"),
                                                QStringLiteral("OpenAI-4.1")));
        QCOMPARE(m_factory->windows().size(), 2);
        const auto first = m_factory->windows().at(0);
        const auto second = m_factory->windows().at(1);
        QCOMPARE(first->closeCount(), 1);
        QCOMPARE(second->closeCount(), 0);
        QVERIFY(service().isWebviewOpen());

        // A window was open again when the first close's deletion came due: both files wait for the
        // next close.
        const QString firstPath = first->launched().toLocalFile();
        const QString secondPath = second->launched().toLocalFile();
        // A timer as long, started after the first close scheduled its deletion, comes due after it.
        bool deletionWasDue = false;
        QTimer::singleShot(settings.deleteDelay, [&deletionWasDue] { deletionWasDue = true; });
        QVERIFY(hl::test::waitUntil([&deletionWasDue] { return deletionWasDue; }, 10000));
        QVERIFY(QFile::exists(firstPath));
        // This close starts a new deleteDelay, and this time no window is open when it ends, so
        // the files of both maps go.
        second->close();
        QTRY_VERIFY(!QFile::exists(firstPath));
        // Checked without a retry: once the first file is gone, the second must have gone in the
        // same pass.
        QVERIFY(!QFile::exists(secondPath));
    }

private:
    // Read from the container at each call, so init(), the tests and cleanup() all work on the
    // service held there.
    static MarkmapService &service() { return *hl::test::providers().read(hl::markmapServiceProvider); }

    // Assigning a new folder in init() deletes the previous one from disk, which is why cleanup()
    // first waits for the files in it.
    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<hl::test::FakeOpenAIServer> m_server;
    // Not owned: the service holds the factory, so this pointer must be renewed with each
    // setWebViewFactory().
    FakeWebViewWindowFactory *m_factory = nullptr;
};

HL_REGISTER_TEST(MarkmapServiceTest);
#include "tst_markmap_service.moc"
