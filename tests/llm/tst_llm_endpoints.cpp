/*
 * Checks which base URL LlmEndpoints returns for a language-model service and what it falls back
 * to. The two data-driven tests each pair a table function with a test function that QTest runs
 * once per row. Environment variables, the map given to hl::setEnvironment() and QSettings are
 * shared by the whole process, so cleanup() wipes them after each run. An override made with
 * setBaseUrl() needs no such care, since it belongs to one object.
 */
#include "base/config/env_map.h"
#include "base/config/environment.h"
#include "llm/providers/llm_endpoints.h"
#include "support/test_registry.h"

#include <QSettings>
#include <QTest>

using hl::llm::LlmEndpoints;
using hl::llm::LlmService;

// QTest stores table cells by their metatype, so the enum needs one to serve as a column.
Q_DECLARE_METATYPE(LlmService)

class LlmEndpointsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this after each test function and each data row, failed ones included, so a row
    // that leaves a source out does not see the previous row's value.
    void cleanup()
    {
        // A service whose variable or setting a test fills has to be in this list, or the value
        // leaks into later tests.
        for (const LlmService service : {LlmService::OpenAI, LlmService::XAI, LlmService::OpenRouter,
                                         LlmService::Anthropic, LlmService::Gemini}) {
            qunsetenv(qPrintable(LlmEndpoints::environmentVariable(service)));
            QSettings().remove(LlmEndpoints::settingsKey(service));
        }
        hl::setEnvironment({});
    }

    void defaultsAreThePublicEndpoints_data()
    {
        QTest::addColumn<LlmService>("service");
        QTest::addColumn<QString>("url");
        QTest::addRow("OpenAI") << LlmService::OpenAI << QStringLiteral("https://api.openai.com/v1");
        QTest::addRow("xAI") << LlmService::XAI << QStringLiteral("https://api.x.ai/v1");
        QTest::addRow("OpenRouter") << LlmService::OpenRouter
                                    << QStringLiteral("https://openrouter.ai/api/v1");
        QTest::addRow("Anthropic") << LlmService::Anthropic << QStringLiteral("https://api.anthropic.com");
        QTest::addRow("Gemini") << LlmService::Gemini
                                << QStringLiteral("https://generativelanguage.googleapis.com");
    }

    void defaultsAreThePublicEndpoints()
    {
        QFETCH(LlmService, service);
        QFETCH(QString, url);
        QCOMPARE(LlmEndpoints().baseUrl(service), QUrl(url));
    }

    // The first usable source wins: process override, environment, .env, settings, default.
    void sourcesInOrder_data()
    {
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("dotEnv");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expected");
        // The addresses all differ, so the one that comes back tells which source it was taken
        // from.
        const QString a = QStringLiteral("http://127.0.0.1:9001/v1");
        const QString b = QStringLiteral("http://127.0.0.1:9002/v1");
        const QString c = QStringLiteral("https://proxy.example/v1");
        const QString d = QStringLiteral("http://localhost:9004");
        const QString fallback = QStringLiteral("https://api.x.ai/v1");
        QTest::addRow("override first") << a << b << c << d << a;
        QTest::addRow("environment next") << QString() << b << c << d << b;
        QTest::addRow(".env next") << QString() << QString() << c << d << c;
        QTest::addRow("settings last") << QString() << QString() << QString() << d << d;
        QTest::addRow("nothing set") << QString() << QString() << QString() << QString() << fallback;
        QTest::addRow("not a web address is ignored")
            << QString() << QStringLiteral("file:///etc/passwd") << QStringLiteral("api.x.ai") << d << d;
    }

    void sourcesInOrder()
    {
        QFETCH(QString, override);
        QFETCH(QString, environment);
        QFETCH(QString, dotEnv);
        QFETCH(QString, setting);
        QFETCH(QString, expected);
        const LlmService service = LlmService::XAI;
        // The object is made before the sources are filled, so the rows expect baseUrl() to look
        // them up when it is called, not at construction.
        LlmEndpoints endpoints;
        if (!override.isEmpty())
            endpoints.setBaseUrl(service, QUrl(override));
        if (!environment.isEmpty())
            qputenv(qPrintable(LlmEndpoints::environmentVariable(service)), environment.toUtf8());
        if (!dotEnv.isEmpty()) {
            hl::EnvMap map;
            map.insert(LlmEndpoints::environmentVariable(service), dotEnv);
            hl::setEnvironment(map);
        }
        if (!setting.isEmpty())
            QSettings().setValue(LlmEndpoints::settingsKey(service), setting);
        QCOMPARE(endpoints.baseUrl(service), QUrl(expected));
    }

    // Each app or test has its own addresses: pointing one at a fake leaves the others alone, and a
    // reset goes back to the configuration.
    void anOverrideStaysInItsOwnObject()
    {
        LlmEndpoints pointed;
        const LlmEndpoints other;
        pointed.setBaseUrl(LlmService::OpenAI, QUrl(QStringLiteral("http://127.0.0.1:9001/v1")));
        QCOMPARE(pointed.baseUrl(LlmService::OpenAI), QUrl(QStringLiteral("http://127.0.0.1:9001/v1")));
        QCOMPARE(pointed.baseUrl(LlmService::Gemini), LlmEndpoints::defaultBaseUrl(LlmService::Gemini));
        QCOMPARE(other.baseUrl(LlmService::OpenAI), LlmEndpoints::defaultBaseUrl(LlmService::OpenAI));
        pointed.resetBaseUrls();
        QCOMPARE(pointed.baseUrl(LlmService::OpenAI), LlmEndpoints::defaultBaseUrl(LlmService::OpenAI));
    }

    void namesOfTheSettings()
    {
        // The other tests get these names from the same functions and would still pass after a
        // rename. Spelled out here, a rename shows up before it leaves existing configuration
        // unread.
        QCOMPARE(LlmEndpoints::environmentVariable(LlmService::OpenRouter),
                 QStringLiteral("HL_OPENROUTER_BASE_URL"));
        QCOMPARE(LlmEndpoints::settingsKey(LlmService::Gemini), QStringLiteral("llm/geminiBaseUrl"));
    }
};

HL_REGISTER_TEST(LlmEndpointsTest);
#include "tst_llm_endpoints.moc"
