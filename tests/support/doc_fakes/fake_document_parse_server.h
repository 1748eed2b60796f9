#pragma once

#include "support/doc_fakes/form_part.h"
#include "support/llm_fakes/fake_http_server.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

namespace hl::test {

// The document-parse API on loopback:
//
//     FakeDocumentParseServer parser;
//     parser.setExpectedKey(QStringLiteral("up-test"));
//     parser.setAnswer(FakeDocumentParseServer::pages({QStringLiteral("first page"), QStringLiteral("second")}));
//     providers.read(documentServiceEndpointsProvider)->setUpstageBaseUrl(parser.baseUrl());
//
// POST /v1/document-ai/document-parse with "Authorization: Bearer <key>" and a multipart form; any
// other request gets 404, a wrong key 401 with the API's error body. The answer is the set JSON object.
class FakeDocumentParseServer
{
public:
    FakeDocumentParseServer();

    QUrl baseUrl() const { return m_server.url(); }

    void setExpectedKey(const QString &key) { m_expectedKey = key; }
    void setAnswer(const QJsonObject &answer);
    // The answer as these bytes under this Content-Type, for bodies in other character sets.
    void setRawAnswer(const QByteArray &contentType, const QByteArray &body);
    // Every request gets this status with an error body; 0 answers normally again.
    void refuse(int status) { m_refusalStatus = status; }

    QList<RecordedRequest> requests() const { return m_server.requests(); }
    // The form of the latest request.
    QList<FormPart> lastForm() const;

    // An answer with one "paragraph" element per text, on pages 1, 2, ..., as the API words them.
    static QJsonObject pages(const QStringList &texts);

private:
    void handle(const RecordedRequest &request, QTcpSocket *socket) const;

    FakeHttpServer m_server;
    QString m_expectedKey;
    QByteArray m_contentType = QByteArrayLiteral("application/json");
    QByteArray m_body = QByteArrayLiteral("{}");
    int m_refusalStatus = 0;
};

} // namespace hl::test
