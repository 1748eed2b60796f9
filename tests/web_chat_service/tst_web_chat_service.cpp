#include "base/async/spawn.h"
#include "base/error/error_text.h"
#include "features/ai/services/chat_service.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/members.h"
#include "support/llm_fakes/chat_script.h"
#include "support/llm_fakes/fake_openai_server.h"
#include "support/test_registry.h"
#include "support/web_fakes/fake_duckduckgo_server.h"
#include "support/web_fakes/fake_web_site.h"
#include "support/web_fakes/private_addresses_allowed.h"
#include "support/web_fakes/web_page_fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>

#include <QCoroAsyncGenerator>

#include <memory>
#include <optional>

using hl::ChatService;
using hl::StreamedResponseData;
using hl::test::ChatScript;
using hl::test::LocalBackend;

namespace {

constexpr int answerTimeoutMs = 60000;
const QString question = QStringLiteral("slow bread");
const QString apiKey = QStringLiteral("sk-web-chat");

struct Answer
{
    QStringList items;
    std::optional<QString> failure;
    std::optional<hl::ChatResponse> sources;
};

QCoro::Task<Answer> readAll(QCoro::AsyncGenerator<StreamedResponseData> stream)
{
    Answer answer;
    try {
        QCORO_FOREACH(const StreamedResponseData &item, stream)
        {
            if (item.text)
                answer.items << u"text:" + *item.text;
            else if (item.error)
                answer.items << u"error:" + *item.error;
            else if (item.progress)
                answer.items << u"progress:" + item.progress->action + u'|' + item.progress->detailsDisplay();
            else if (item.urlData) {
                answer.items << QStringLiteral("urls");
                answer.sources = *item.urlData;
            }
        }
    } catch (...) {
        answer.failure = hl::errorText(std::current_exception());
    }
    co_return answer;
}

QString newRoom(const QString &ownerId)
{
    return LocalBackend::instance().sqlValue(
        QStringLiteral("insert into public.llm_chats (user_id, title) values ($1, 'New Chat') returning id"),
        {ownerId});
}

QList<QStringList> savedRows(const QString &room)
{
    return LocalBackend::instance().sql(
        QStringLiteral(
            "select role, content, user_id::text, coalesce(referenced_urls::text, ''), "
            "coalesce(search_result_urls::text, '') from public.llm_chat_messages where chat_id = $1 "
            "order by created_at, id"),
        {room});
}

QStringList urlsOf(const QString &json)
{
    QStringList urls;
    for (const QJsonValue &source : QJsonDocument::fromJson(json.toUtf8()).array())
        urls << source[u"url"].toString();
    return urls;
}

} // namespace

// The web-search chat service of the local backend, driven by the app's own client, against a fake
// search engine, fake web pages and a fake model server on loopback.
class WebChatServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_pagesAllowed = std::make_unique<hl::test::PrivateAddressesAllowed>();
        m_site.setPage(QStringLiteral("/bread"), hl::test::web_page_fixtures::articlePage());
        m_site.setPage(QStringLiteral("/also-bread"), hl::test::web_page_fixtures::articlePage());
        m_bread = m_site.url(QStringLiteral("/bread")).toString();
        m_alsoBread = m_site.url(QStringLiteral("/also-bread")).toString();
        m_search.setHits(
            question, {{QStringLiteral("Slow <b>bread</b>"), m_bread, QStringLiteral("It rises overnight")},
                       {QStringLiteral("More bread"), m_alsoBread, QStringLiteral("Another page")}});
        m_model.setExpectedKey(apiKey);
        // The backend process reads where the outside services are when it starts.
        qputenv("HL_DUCKDUCKGO_URL", m_search.url().toString().toUtf8());
        qputenv("HL_OPENAI_BASE_URL", m_model.baseUrl().toString().toUtf8());
        m_service = std::make_unique<ChatService>(
            QUrl(LocalBackend::instance().url().toString() + QStringLiteral("/web-chat/v1")));
    }

    void cleanupTestCase()
    {
        qunsetenv("HL_DUCKDUCKGO_URL");
        qunsetenv("HL_OPENAI_BASE_URL");
    }

    void answersFromTheWebAndSavesTheExchange()
    {
        const QString user = hl::test::createMember(QStringLiteral("webchat.minji"));
        const QString room = newRoom(user);
        m_model.setScript(
            ChatScript().text(QStringLiteral("Slow bread ")).text(QStringLiteral("rises overnight.")));
        const Answer answer = ask(user, room, LocalBackend::instance().mintToken(user));

        QVERIFY2(!answer.failure, qPrintable(answer.failure.value_or(QString())));
        QCOMPARE(answer.items,
                 (QStringList{u"progress:web_search|검색어: " + question,
                              QStringLiteral("progress:extract_content|추출 대상: 2개 사이트"),
                              QStringLiteral("text:Slow bread "), QStringLiteral("text:rises overnight."),
                              QStringLiteral("urls")}));
        QVERIFY(answer.sources);
        QCOMPARE(answer.sources->searchResultUrls.size(), 2);
        QCOMPARE(answer.sources->searchResultUrls.first().title, QStringLiteral("Slow bread"));
        QCOMPARE(answer.sources->searchResultUrls.first().url, m_bread);
        QVERIFY(!answer.sources->referencedUrls.isEmpty());

        // The model answered from the pages, with the key the request carried.
        const QString prompt = QString::fromUtf8(m_model.lastRequest().body);
        QVERIFY(prompt.contains(QStringLiteral("rises overnight in a cool room")));
        QVERIFY(!prompt.contains(QStringLiteral("SCRIPT-TEXT")));

        // The service, not the app, stored the exchange: question first, then the answer with its sources.
        const QList<QStringList> rows = savedRows(room);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].mid(0, 3), (QStringList{QStringLiteral("Human"), question, user}));
        QCOMPARE(rows[0].mid(3), (QStringList{QString(), QString()}));
        QCOMPARE(rows[1].mid(0, 3),
                 (QStringList{QStringLiteral("AI"), QStringLiteral("Slow bread rises overnight."), user}));
        QCOMPARE(urlsOf(rows[1][4]), (QStringList{m_bread, m_alsoBread}));
        QStringList cited;
        for (const hl::UrlInfo &source : answer.sources->referencedUrls)
            cited << source.url;
        QCOMPARE(urlsOf(rows[1][3]), cited);
    }

    void eventsArriveWhileTheAnswerIsStillBeingWritten()
    {
        const QString user = hl::test::createMember(QStringLiteral("webchat.streaming"));
        const QString room = newRoom(user);
        // The model stops after its first piece until released: whatever the client has read by then
        // was sent before the answer was complete.
        m_model.setScript(ChatScript().text(QStringLiteral("Slow ")).hold().text(QStringLiteral("bread.")));
        const auto release = qScopeGuard([this] { m_model.releaseHold(); });
        QStringList seen;
        bool ended = false;
        auto reading = [](QCoro::AsyncGenerator<StreamedResponseData> stream, QStringList &seen,
                          bool &ended) -> QCoro::Task<void> {
            QCORO_FOREACH(const StreamedResponseData &item, stream)
            {
                if (item.progress)
                    seen << u"progress:" + item.progress->action;
                else if (item.text)
                    seen << u"text:" + *item.text;
            }
            ended = true;
        };
        hl::spawn(reading(m_service->sendMessageStream(apiKey, room, question, QStringLiteral("OpenAI-4.1"),
                                                       user, LocalBackend::instance().mintToken(user)),
                          seen, ended),
                  QStringLiteral("Reading the web answer failed: "));

        QTRY_VERIFY_WITH_TIMEOUT(seen.contains(QStringLiteral("text:Slow ")), answerTimeoutMs);
        QCOMPARE(seen.first(), QStringLiteral("progress:web_search"));
        QVERIFY(!ended);
        QVERIFY(savedRows(room).isEmpty());
        m_model.releaseHold();
        QTRY_VERIFY_WITH_TIMEOUT(ended, answerTimeoutMs);
        QCOMPARE(seen.last(), QStringLiteral("text:bread."));
        QTRY_COMPARE(savedRows(room).size(), 2);
    }

    void refusedRequestsSaveNothing_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<int>("status");
        QTest::addRow("no token") << "none" << 401;
        QTest::addRow("token not signed by the project") << "forged" << 401;
        QTest::addRow("expired token") << "expired" << 401;
        QTest::addRow("token of another user") << "other user" << 403;
        QTest::addRow("another user's room") << "other room" << 403;
    }

    void refusedRequestsSaveNothing()
    {
        QFETCH(QString, caller);
        QFETCH(int, status);
        auto &backend = LocalBackend::instance();
        const QString tag =
            QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'.').replace(u'\'', u'.');
        const QString user = hl::test::createMember(u"asker." + tag);
        const QString other = hl::test::createMember(u"other." + tag);
        QString room = newRoom(user);
        std::optional<QString> token = backend.mintToken(user);
        if (caller == u"none")
            token = QString();
        else if (caller == u"forged")
            token = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ4In0.c2lnbmF0dXJl");
        else if (caller == u"expired")
            token = backend.mintToken(user, {}, -60);
        else if (caller == u"other user")
            token = backend.mintToken(other);
        else if (caller == u"other room")
            room = newRoom(other);
        m_model.setScript(ChatScript().text(QStringLiteral("never asked")));
        const qsizetype searches = m_search.requests().size();
        const qsizetype modelCalls = m_model.requests().size();

        const Answer answer = ask(user, room, token);
        QVERIFY(answer.failure);
        QVERIFY2(answer.failure->startsWith(u"Server error: " + QString::number(status)),
                 qPrintable(*answer.failure));
        QVERIFY(!answer.failure->contains(apiKey));
        QVERIFY(savedRows(room).isEmpty());
        // Refused before any work is done on the caller's behalf.
        QCOMPARE(m_search.requests().size(), searches);
        QCOMPARE(m_model.requests().size(), modelCalls);
    }

    void aModelFailingMidAnswerEndsWithAnErrorAndSavesNothing()
    {
        const QString user = hl::test::createMember(QStringLiteral("webchat.failing"));
        const QString room = newRoom(user);
        m_model.setScript(ChatScript().text(QStringLiteral("Half an ")).error(QStringLiteral("Overloaded")));
        const Answer answer = ask(user, room, LocalBackend::instance().mintToken(user));
        QVERIFY2(!answer.failure, qPrintable(answer.failure.value_or(QString())));
        QVERIFY(answer.items.contains(QStringLiteral("text:Half an ")));
        QVERIFY2(answer.items.last().startsWith(QStringLiteral("error:")),
                 qPrintable(answer.items.join(u'\n')));
        QVERIFY(answer.items.last().contains(QStringLiteral("Overloaded")));
        QVERIFY(!answer.items.contains(QStringLiteral("urls")));
        QVERIFY(savedRows(room).isEmpty());
    }

    void aWrongModelKeyEndsWithAnErrorAndSavesNothing()
    {
        const QString user = hl::test::createMember(QStringLiteral("webchat.wrongkey"));
        const QString room = newRoom(user);
        m_model.setScript(ChatScript().text(QStringLiteral("never")));
        Answer answer =
            hl::test::waitFor(readAll(m_service->sendMessageStream(QStringLiteral("sk-wrong"), room, question,
                                                                   QStringLiteral("OpenAI-4.1"), user,
                                                                   LocalBackend::instance().mintToken(user))),
                              answerTimeoutMs);
        QVERIFY(!answer.failure);
        QVERIFY2(answer.items.last().startsWith(QStringLiteral("error:")),
                 qPrintable(answer.items.join(u'\n')));
        QVERIFY(savedRows(room).isEmpty());
    }

private:
    Answer ask(const QString &user, const QString &room, const std::optional<QString> &token)
    {
        return hl::test::waitFor(readAll(m_service->sendMessageStream(
                                     apiKey, room, question, QStringLiteral("OpenAI-4.1"), user, token)),
                                 answerTimeoutMs);
    }

    std::unique_ptr<hl::test::PrivateAddressesAllowed> m_pagesAllowed;
    hl::test::FakeWebSite m_site;
    hl::test::FakeDuckDuckGoServer m_search;
    hl::test::FakeOpenAIServer m_model;
    std::unique_ptr<ChatService> m_service;
    QString m_bread;
    QString m_alsoBread;
};

HL_REGISTER_TEST(WebChatServiceTest);

#include "tst_web_chat_service.moc"
