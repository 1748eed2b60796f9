/*
 * Answers document-parse requests on loopback with a preset body, after checking route, key and
 * refusal status in that order. handle() reads these settings when a request comes in, so a change
 * made by a test applies from the next request on. The recorded requests can be read back
 * afterwards, the latest one also as parsed form parts.
 */
#include "support/doc_fakes/fake_document_parse_server.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace hl::test {

namespace {

QByteArray errorBody(const QString &message, const QString &code)
{
    return QJsonDocument(
               QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), message},
                                                                 {QStringLiteral("code"), code}}}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

FakeDocumentParseServer::FakeDocumentParseServer()
    : m_server([this](const RecordedRequest &request, QTcpSocket *socket) { handle(request, socket); })
{
}

void FakeDocumentParseServer::setAnswer(const QJsonObject &answer)
{
    // Going through setRawAnswer() also puts the content type back to JSON after an earlier raw
    // answer in another type.
    setRawAnswer("application/json", QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

void FakeDocumentParseServer::setRawAnswer(const QByteArray &contentType, const QByteArray &body)
{
    m_contentType = contentType;
    m_body = body;
}

QList<FormPart> FakeDocumentParseServer::lastForm() const
{
    // The latest recorded request is parsed anew on each call, with no filter on its path or on
    // how it was answered.
    const QList<RecordedRequest> received = m_server.requests();
    if (received.isEmpty())
        return {};
    return FormPart::parse(received.last().header("Content-Type"), received.last().body);
}

QJsonObject FakeDocumentParseServer::pages(const QStringList &texts)
{
    QJsonArray elements;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Ids count from 0 and pages from 1: two texts give ids 0 and 1 on pages 1 and 2. The text
        // goes into both markdown and text, while html stays empty.
        elements.append(QJsonObject{
            {QStringLiteral("category"), QStringLiteral("paragraph")},
            {QStringLiteral("content"), QJsonObject{{QStringLiteral("html"), QString()},
                                                    {QStringLiteral("markdown"), texts[i]},
                                                    {QStringLiteral("text"), texts[i]}}},
            {QStringLiteral("id"), int(i)},
            {QStringLiteral("page"), int(i + 1)},
        });
    }
    return QJsonObject{{QStringLiteral("api"), QStringLiteral("2.0")},
                       {QStringLiteral("model"), QStringLiteral("document-parse-250116")},
                       {QStringLiteral("elements"), elements},
                       {QStringLiteral("usage"), QJsonObject{{QStringLiteral("pages"), int(texts.size())}}}};
}

void FakeDocumentParseServer::handle(const RecordedRequest &request, QTcpSocket *socket) const
{
    if (request.method != "POST" || request.path != u"/v1/document-ai/document-parse") {
        FakeHttpServer::respond(socket, 404, "application/json",
                                errorBody(QStringLiteral("Not found"), "not_found"));
        return;
    }
    // The whole header value is compared, so the scheme, the single space and the case of the key
    // must match exactly.
    if (request.header("Authorization") != "Bearer " + m_expectedKey.toUtf8()) {
        FakeHttpServer::respond(socket, 401, "application/json",
                                errorBody(QStringLiteral("Invalid API key"), QStringLiteral("unauthorized")));
        return;
    }
    // Reached only with the right route and key, so a set refusal doesn't hide a 404 or 401. Zero
    // means no refusal.
    if (m_refusalStatus) {
        FakeHttpServer::respond(
            socket, m_refusalStatus, "application/json",
            errorBody(QStringLiteral("Document parsing failed"), QStringLiteral("server_error")));
        return;
    }
    FakeHttpServer::respond(socket, 200, m_contentType, m_body);
}

} // namespace hl::test
