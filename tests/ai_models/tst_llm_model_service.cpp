/*
 * Checks how a display name from the model catalogue turns into a provider, a model id, an API key
 * and finally a working chat model. The first class covers the steps that need no backend:
 * catalogue lookups, keys read from a user profile, and the adapter built by the factory, with
 * fake servers standing in for the provider where a request is sent. The second class covers the
 * shared OpenRouter key, which is fetched through a signed-in backend client registered in the
 * global provider container. Both depend on per-test setup, because endpoint overrides, backend
 * keys and the container would otherwise carry over from one test to the next.
 */
#include "backend/auth/auth_client.h"
#include "backend/backend_client_provider.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "base/secrets/memory_secret_store.h"
#include "base/state/provider_container.h"
#include "features/accounts/models/user_profile_model.h"
#include "features/ai/services/llm_model_service.h"
#include "llm/messages/chat_message.h"
#include "llm/messages/prompt_value.h"
#include "llm/providers/anthropic_chat_model.h"
#include "llm/providers/gemini_chat_model.h"
#include "llm/providers/llm_endpoints.h"
#include "llm/providers/openai_chat_model.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/console_capture.h"
#include "support/llm_fakes/fake_openai_server.h"
#include "support/test_providers.h"
#include "support/test_registry.h"

#include <QProcess>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

using hl::AppException;
using hl::LLMModelService;
using hl::UserProfileModel;
using hl::llm::LlmEndpoints;
using hl::llm::LlmService;
using hl::test::LocalBackend;

namespace {

using ProfileEdit = std::function<void(UserProfileModel &)>;

// Turns a throwing call into a string that can be compared, so a test states the expected message
// or an empty string for success. An AppException with an empty message would look like success.
// Other exception types are not caught here and leave through the caller.
template<typename Call>
QString failureOf(Call &&call)
{
    try {
        call();
    } catch (const AppException &error) {
        return error.message();
    }
    return {};
}

// The local backend's admin command, with the secret on standard input so it never shows in a process
// listing.
int runKeys(const QStringList &arguments, const QByteArray &input = {})
{
    // The order matters: the input is queued after the start, and closing the write channel then
    // gives the child an end of file. Without that, a command reading its input to the end would
    // wait until the timeout. With the default empty input the child sees the end of file at once.
    // A failed start or a run longer than 120000 ms (two minutes) gives -1, which no caller's
    // comparison with 0 accepts.
    QProcess process;
    process.start(QStringLiteral(HL_LOCALBACKEND_PATH),
                  QStringList{"keys", "--data-dir", LocalBackend::instance().dataDir()} + arguments);
    process.write(input);
    process.closeWriteChannel();
    return process.waitForFinished(120000) ? process.exitCode() : -1;
}

} // namespace

// Lets the function type travel through a QTest data table, which stores its cells by meta type.
// The macro specialises a Qt template, so it has to stand at global scope, after the anonymous
// namespace has closed.
Q_DECLARE_METATYPE(ProfileEdit)

class LlmModelServiceTest : public QObject
{
    Q_OBJECT
    LlmEndpoints m_endpoints;

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so a base URL
    // pointed at a fake server in one test does not reach the next one through the shared
    // m_endpoints.
    void init() { m_endpoints.resetBaseUrls(); }

    // One row per catalogue entry, tagged with the display name itself so that a failure names the
    // model. The provider is the service that is called, not the maker of the model:
    // OpenAI-oss-120B belongs to openRouter although its model id begins with openai/.
    void catalogueMapsEveryDisplayName_data()
    {
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("modelId");
        QTest::newRow("OpenAI-4.1") << "OpenAI-4.1"
                                    << "openai"
                                    << "gpt-4.1";
        QTest::newRow("OpenAI-oss-120B") << "OpenAI-oss-120B"
                                         << "openRouter"
                                         << "openai/gpt-oss-120b";
        QTest::newRow("Claude-4-sonnet") << "Claude-4-sonnet"
                                         << "anthropic"
                                         << "claude-sonnet-4-20250514";
        QTest::newRow("Claude-3.5-haiku") << "Claude-3.5-haiku"
                                          << "anthropic"
                                          << "claude-3-5-haiku-latest";
        QTest::newRow("Gemini-2.5-pro") << "Gemini-2.5-pro"
                                        << "gemini"
                                        << "gemini-2.5-pro";
        QTest::newRow("Gemini-2.5-flash") << "Gemini-2.5-flash"
                                          << "gemini"
                                          << "gemini-2.5-flash";
        QTest::newRow("Grok-3") << "Grok-3"
                                << "grok"
                                << "grok-3";
        QTest::newRow("Grok-3-mini") << "Grok-3-mini"
                                     << "grok"
                                     << "grok-3-mini";
    }

    void catalogueMapsEveryDisplayName()
    {
        QFETCH(QString, displayName);
        QFETCH(QString, provider);
        QFETCH(QString, modelId);
        QVERIFY(LLMModelService::modelNames().contains(displayName));
        QCOMPARE(LLMModelService::getProvider(displayName), provider);
        QCOMPARE(LLMModelService::getActualModelName(displayName), modelId);
    }

    // The comparison covers the whole list, so a model that is added, removed or moved fails here.
    // A new entry needs its place in this list and a row in the mapping table above.
    void catalogueKeepsPickerOrder()
    {
        QCOMPARE(LLMModelService::modelNames(),
                 QStringList({"OpenAI-4.1", "OpenAI-oss-120B", "Claude-4-sonnet", "Claude-3.5-haiku",
                              "Gemini-2.5-pro", "Gemini-2.5-flash", "Grok-3", "Grok-3-mini"}));
    }

    // Near misses that show the lookup is an exact match: it does not fold letter case, trim
    // blanks or accept a provider's own model id in place of the display name.
    void namesOutsideTheCatalogueFail_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a provider's model id") << "gpt-4.1";
        QTest::newRow("other letter case") << "openai-4.1";
        QTest::newRow("trailing blank") << "Grok-3 ";
        QTest::newRow("empty") << "";
    }

    // The wording of the error shows which lookup failed. The provider lookup reports "Unsupported
    // model selected", the model id lookup "Unknown or unsupported model", and each appends the
    // name unchanged, so the "Grok-3 " row expects a message with the blank at its end.
    void namesOutsideTheCatalogueFail()
    {
        QFETCH(QString, name);
        QCOMPARE(failureOf([&] { LLMModelService::getProvider(name); }),
                 u"Unsupported model selected: " + name);
        QCOMPARE(failureOf([&] { LLMModelService::getActualModelName(name); }),
                 u"Unknown or unsupported model: " + name);
        // The model id is looked up first, so the factory names the model unknown.
        QCOMPARE(failureOf([&] { LLMModelService::createChatModel(m_endpoints, QStringLiteral("k"), name); }),
                 u"Unknown or unsupported model: " + name);
        // The key lookup is asynchronous, and its exception comes out of waitFor, inside
        // failureOf. It carries the provider lookup's wording, because the provider decides which
        // key is wanted.
        QCOMPARE(failureOf([&] {
                     hl::test::waitFor(
                         LLMModelService::getApiKey(hl::test::providers(), name, UserProfileModel()));
                 }),
                 u"Unsupported model selected: " + name);
    }

    // Each row names a model, an edit applied to a profile without keys, and either the key or the
    // error that must result. OpenAI-oss-120B has no row because its key does not come from the
    // profile; SharedOpenRouterKeyTest covers it.
    void storedKeysComeFromTheProfile_data()
    {
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<ProfileEdit>("edit");
        QTest::addColumn<QString>("key");   // expected key, or empty when the lookup fails
        QTest::addColumn<QString>("error"); // expected failure

        // Four different values, so that a key read from the wrong field shows up as a mismatch.
        // The two Claude models expect the same key, as do the two Gemini and the two Grok models.
        const auto all = [](UserProfileModel &p) {
            p.openaiApiKey = QStringLiteral("sk-openai");
            p.anthropicApiKey = QStringLiteral("sk-ant");
            p.geminiApiKey = QStringLiteral("gm-key");
            p.grokApiKey = QStringLiteral("xai-key");
        };
        QTest::newRow("openai") << "OpenAI-4.1" << ProfileEdit(all) << "sk-openai"
                                << "";
        QTest::newRow("claude sonnet") << "Claude-4-sonnet" << ProfileEdit(all) << "sk-ant"
                                       << "";
        QTest::newRow("claude haiku") << "Claude-3.5-haiku" << ProfileEdit(all) << "sk-ant"
                                      << "";
        QTest::newRow("gemini pro") << "Gemini-2.5-pro" << ProfileEdit(all) << "gm-key"
                                    << "";
        QTest::newRow("gemini flash") << "Gemini-2.5-flash" << ProfileEdit(all) << "gm-key"
                                      << "";
        QTest::newRow("grok") << "Grok-3" << ProfileEdit(all) << "xai-key"
                              << "";
        QTest::newRow("grok mini") << "Grok-3-mini" << ProfileEdit(all) << "xai-key"
                                   << "";
        // Three blanks count as a key and come back untrimmed; an empty string, as in the Gemini
        // rows below, counts as missing.
        QTest::newRow("blanks kept as they are")
            << "OpenAI-4.1"
            << ProfileEdit([](UserProfileModel &p) { p.openaiApiKey = QStringLiteral("   "); }) << "   "
            << "";

        // The Gemini field here holds an empty string instead of no value at all, and both states
        // must end in the same kind of error. The OpenAI key is filled in to show that the lookup
        // does not fall back to another provider's key.
        const auto emptyGemini = [](UserProfileModel &p) {
            p.geminiApiKey = QString();
            p.hasGeminiKey = true; // the flag is not consulted
            p.openaiApiKey = QStringLiteral("sk-openai");
        };
        QTest::newRow("gemini flash, empty key") << "Gemini-2.5-flash" << ProfileEdit(emptyGemini) << ""
                                                 << "Gemini API Key is missing";
        QTest::newRow("gemini pro, empty key") << "Gemini-2.5-pro" << ProfileEdit(emptyGemini) << ""
                                               << "Gemini API Key is missing";
        // Leaves the profile as the test prepared it, with the four key fields holding no value.
        const auto none = [](UserProfileModel &) {
        };
        QTest::newRow("openai absent") << "OpenAI-4.1" << ProfileEdit(none) << ""
                                       << "OpenAI API Key is missing";
        QTest::newRow("anthropic absent") << "Claude-4-sonnet" << ProfileEdit(none) << ""
                                          << "Anthropic API Key is missing";
        QTest::newRow("grok absent") << "Grok-3-mini" << ProfileEdit(none) << ""
                                     << "Grok API Key is missing";
    }

    void storedKeysComeFromTheProfile()
    {
        QFETCH(QString, displayName);
        QFETCH(ProfileEdit, edit);
        QFETCH(QString, key);
        QFETCH(QString, error);
        // The resets come before the edit, so each row starts with no value in the four key
        // fields, whatever empty() puts there, and the edit alone decides which keys exist.
        UserProfileModel profile = UserProfileModel::empty();
        profile.openaiApiKey.reset();
        profile.anthropicApiKey.reset();
        profile.geminiApiKey.reset();
        profile.grokApiKey.reset();
        edit(profile);
        // Assigned only when the lookup returns. In the failing rows it stays a null QString,
        // which compares equal to the empty key in the table, so the last check also proves that
        // no key came back together with the error.
        QString found;
        QCOMPARE(failureOf([&] {
                     found = hl::test::waitFor(
                         LLMModelService::getApiKey(hl::test::providers(), displayName, profile));
                 }),
                 error);
        QCOMPARE(found, key);
    }

    // OpenAI, OpenRouter and xAI share the openai adapter and differ in the base URL, so that
    // column is what tells these rows apart. Their URLs include the version path, while the
    // Anthropic and Gemini ones are the bare host.
    void factoryBuildsTheProvidersAdapter_data()
    {
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("adapter");
        QTest::addColumn<QUrl>("baseUrl");
        QTest::newRow("openai") << "OpenAI-4.1"
                                << "openai" << QUrl("https://api.openai.com/v1");
        QTest::newRow("openRouter") << "OpenAI-oss-120B"
                                    << "openai" << QUrl("https://openrouter.ai/api/v1");
        QTest::newRow("grok") << "Grok-3"
                              << "openai" << QUrl("https://api.x.ai/v1");
        QTest::newRow("anthropic") << "Claude-3.5-haiku"
                                   << "anthropic" << QUrl("https://api.anthropic.com");
        QTest::newRow("gemini") << "Gemini-2.5-pro"
                                << "gemini" << QUrl("https://generativelanguage.googleapis.com");
    }

    void factoryBuildsTheProvidersAdapter()
    {
        QFETCH(QString, displayName);
        QFETCH(QString, adapter);
        QFETCH(QUrl, baseUrl);
        const auto model = LLMModelService::createChatModel(m_endpoints, QStringLiteral("k"), displayName);
        QCOMPARE(model->model(), LLMModelService::getActualModelName(displayName));
        // The factory was called without a temperature, so this pins its default of 0.1.
        QCOMPARE(model->temperature(), std::optional<double>(0.1));
        QUrl built;
        // The casts are to references, so an adapter of the wrong class throws std::bad_cast
        // instead of yielding a null pointer. baseUrl() is read from the concrete class, which is
        // why the branch has to match the adapter column.
        if (adapter == u"openai")
            built = dynamic_cast<hl::llm::OpenAIChatModel &>(*model).baseUrl();
        else if (adapter == u"anthropic")
            built = dynamic_cast<hl::llm::AnthropicChatModel &>(*model).baseUrl();
        else
            built = dynamic_cast<hl::llm::GeminiChatModel &>(*model).baseUrl();
        // The default endpoints, unless the machine's settings point elsewhere.
        if (qEnvironmentVariableIsEmpty("HL_OPENAI_BASE_URL") &&
            qEnvironmentVariableIsEmpty("HL_XAI_BASE_URL"))
            QCOMPARE(built, baseUrl);
    }

    // Sends a real request through the openai adapter to a fake server put in xAI's place, then
    // inspects what arrived.
    void grokMiniSpeaksOpenAiToXai()
    {
        hl::test::FakeOpenAIServer server(QStringLiteral("/v1"));
        server.setExpectedKey(QStringLiteral("xai-test"));
        server.setScript(hl::test::ChatScript().text(QStringLiteral("hi")));
        // Has to precede createChatModel, which takes the address from m_endpoints. The server's
        // base URL ends in /v1 and the adapter appends /chat/completions, which gives the path
        // checked below.
        m_endpoints.setBaseUrl(LlmService::XAI, server.baseUrl());

        const auto model = LLMModelService::createChatModel(m_endpoints, QStringLiteral("xai-test"),
                                                            QStringLiteral("Grok-3-mini"));
        const hl::llm::ChatMessage answer = hl::test::waitFor(
            model->invoke(hl::llm::PromptValue({hl::llm::ChatMessage::human(QStringLiteral("hello"))})));

        QCOMPARE(answer.content(), QStringLiteral("hi"));
        QCOMPARE(server.lastRequest().path, QStringLiteral("/v1/chat/completions"));
        QCOMPARE(server.lastRequest().header("Authorization"), QByteArray("Bearer xai-test"));
        // The body must carry the provider's id, grok-3-mini, and not the display name
        // Grok-3-mini. The temperature is the factory's default again, this time seen in the
        // request itself.
        const QJsonObject body = server.lastRequest().json();
        QCOMPARE(body.value("model").toString(), QStringLiteral("grok-3-mini"));
        QCOMPARE(body.value("temperature").toDouble(), 0.1);
    }

    // The fourth argument replaces the default temperature, so 0.3 must reach the request instead
    // of 0.1. The /api/v1 prefix also shows that the path of the base URL is kept and not replaced
    // by a fixed /v1.
    void callerChosenTemperatureIsSent()
    {
        hl::test::FakeOpenAIServer server(QStringLiteral("/api/v1"));
        server.setScript(hl::test::ChatScript().text(QStringLiteral("ok")));
        m_endpoints.setBaseUrl(LlmService::OpenRouter, server.baseUrl());
        const auto model = LLMModelService::createChatModel(m_endpoints, QStringLiteral("or"),
                                                            QStringLiteral("OpenAI-oss-120B"), 0.3);
        hl::test::waitFor(
            model->invoke(hl::llm::PromptValue({hl::llm::ChatMessage::human(QStringLiteral("q"))})));
        QCOMPARE(server.lastRequest().path, QStringLiteral("/api/v1/chat/completions"));
        QCOMPARE(server.lastRequest().json().value("model").toString(),
                 QStringLiteral("openai/gpt-oss-120b"));
        QCOMPARE(server.lastRequest().json().value("temperature").toDouble(), 0.3);
    }
};

// The shared OpenRouter key, fetched from the local backend's edge function as a signed-in user.
class SharedOpenRouterKeyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each test starts with a reset backend, no shared key, one user and a signed-in client. The
    // client is registered in the container before signing in, and auth is initialised before the
    // password is sent. A failed QCOMPARE returns from here, and Qt Test then skips the test
    // function.
    void init()
    {
        LocalBackend &backend = LocalBackend::instance();
        backend.reset();
        QCOMPARE(runKeys({"unset", "openrouter"}), 0);
        backend.createUser(QStringLiteral("alice@example.com"));
        // The session secrets go to a memory store, so the sign-in leaves nothing in the machine's
        // own secret storage.
        m_client = std::make_unique<hl::backend::SupabaseClient>(backend.url(), backend.anonKey(),
                                                                 std::make_unique<hl::MemorySecretStore>());
        hl::useBackendClient(hl::test::providers(), *m_client);
        hl::test::waitFor(m_client->auth().initialize());
        // createUser was given just the address, so this password has to match the one the backend
        // assigns to new users.
        hl::test::waitFor(m_client->auth().signInWithPassword(QStringLiteral("alice@example.com"),
                                                              QStringLiteral("password123")));
    }

    // The order protects the client's lifetime: the container is replaced first, the event loop
    // then runs for 20 ms so that pending work can finish while the client still exists, and the
    // client is destroyed last.
    void cleanup()
    {
        // A fresh container for the next test, without this client.
        hl::test::resetProviders();
        QTest::qWait(20);
        m_client.reset();
    }

    void keyIsFetchedAtEveryUseAndNeverPrinted()
    {
        const QByteArray secret = "sk-or-shared-123";
        // The newline ends the input line and is not part of the key: the lookup below must return
        // the secret without it.
        QCOMPARE(runKeys({"set", "openrouter"}, secret + '\n'), 0);
        hl::test::ConsoleCapture console;
        QCOMPARE(hl::test::waitFor(LLMModelService::getApiKey(
                     hl::test::providers(), QStringLiteral("OpenAI-oss-120B"), UserProfileModel::empty())),
                 QString::fromUtf8(secret));

        // Changed on the backend: the next lookup sees the new key, nothing was kept.
        QCOMPARE(runKeys({"set", "openrouter"}, "sk-or-rotated\n"), 0);
        QCOMPARE(hl::test::waitFor(LLMModelService::getApiKey(
                     hl::test::providers(), QStringLiteral("OpenAI-oss-120B"), UserProfileModel::empty())),
                 QStringLiteral("sk-or-rotated"));
        // Two lookups leave exactly two identical marker lines, so neither key was printed. The
        // key command between them adds nothing, because QProcess keeps the child's output in its
        // own channels.
        QCOMPARE(console.lines(), QStringList({"🔥API가져오기", "🔥API가져오기"}));
    }

    // init() removed the shared key, so the fetch has nothing to return. The user's own OpenRouter
    // key in the profile must not step in, even with its flag set.
    void failingFunctionMeansMissingKey()
    {
        UserProfileModel profile = UserProfileModel::empty();
        profile.openrouterApiKey = QStringLiteral("sk-or-own"); // not consulted
        profile.hasOpenrouterKey = true;
        hl::test::ConsoleCapture console;
        QCOMPARE(failureOf([&] {
                     hl::test::waitFor(LLMModelService::getApiKey(
                         hl::test::providers(), QStringLiteral("OpenAI-oss-120B"), profile));
                 }),
                 QStringLiteral("OpenRouter API Key is missing"));
        // The marker comes first, then the reason. The size check is needed because startsWith
        // alone would also accept the prefix with no reason after it.
        const QStringList lines = console.lines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("🔥API가져오기"));
        QVERIFY2(lines[1].startsWith(u"Failed to get default OpenRouter key: ") &&
                     lines[1].size() > QStringLiteral("Failed to get default OpenRouter key: ").size(),
                 qPrintable(lines[1]));
    }

    // Swaps out the container that init() filled, so the lookup finds no registered client. The
    // user sees the same error as when the fetch fails, and two lines are again printed.
    void noBackendClientMeansMissingKey()
    {
        hl::test::resetProviders();
        hl::test::ConsoleCapture console;
        QCOMPARE(failureOf([&] {
                     hl::test::waitFor(LLMModelService::getApiKey(hl::test::providers(),
                                                                  QStringLiteral("OpenAI-oss-120B"),
                                                                  UserProfileModel::empty()));
                 }),
                 QStringLiteral("OpenRouter API Key is missing"));
        QCOMPARE(console.lines().size(), 2);
    }

private:
    // Owns the client for the length of one test. The container is handed a reference to it, so it
    // must outlive that container's use of it.
    std::unique_ptr<hl::backend::SupabaseClient> m_client;
};

// Both classes need their own registration.
HL_REGISTER_TEST(LlmModelServiceTest);
HL_REGISTER_TEST(SharedOpenRouterKeyTest);
#include "tst_llm_model_service.moc"
