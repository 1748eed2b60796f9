/*
 * Gives the same preset status and body to each POST on its one route, and 404 to other requests.
 * The handler reads both values when a request arrives, so setText() and setAnswer() take effect
 * for later requests.
 */
#include "support/doc_fakes/fake_excel_parser_server.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace hl::test {

FakeExcelParserServer::FakeExcelParserServer()
    : m_server([this](const RecordedRequest &request, QTcpSocket *socket) {
        if (request.method != "POST" || request.path != u"/parse/text-only") {
            FakeHttpServer::respond(socket, 404, "application/json", R"({"detail": "Not Found"})");
            return;
        }
        FakeHttpServer::respond(socket, m_status, "application/json", m_body);
    })
{
    // A server with no further setup thus answers with success and an empty text.
    setText(QString());
}

void FakeExcelParserServer::setText(const QString &text)
{
    // This sets the status to 200 too, so it ends a failure set earlier through setAnswer().
    setAnswer(200, QJsonDocument(QJsonObject{{QStringLiteral("success"), true},
                                             {QStringLiteral("extracted_text"), text},
                                             {QStringLiteral("error"), QJsonValue::Null}})
                       .toJson(QJsonDocument::Compact));
}

void FakeExcelParserServer::setAnswer(int status, const QByteArray &body)
{
    m_status = status;
    m_body = body;
}

QList<FormPart> FakeExcelParserServer::lastForm() const
{
    const QList<RecordedRequest> received = m_server.requests();
    if (received.isEmpty())
        return {};
    return FormPart::parse(received.last().header("Content-Type"), received.last().body);
}

} // namespace hl::test
