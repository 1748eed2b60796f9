#pragma once

#include "support/doc_fakes/form_part.h"
#include "support/llm_fakes/fake_http_server.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

namespace hl::test {

// The deployment's spreadsheet parser on loopback: POST /parse/text-only with a multipart form whose
// file part is "file"; it answers {"success", "extracted_text", "error"} with the set status and body.
class FakeExcelParserServer
{
public:
    FakeExcelParserServer();

    QUrl baseUrl() const { return m_server.url(); }

    // {"success": true, "extracted_text": text}.
    void setText(const QString &text);
    // Any answer, for refusals and odd bodies.
    void setAnswer(int status, const QByteArray &body);

    QList<RecordedRequest> requests() const { return m_server.requests(); }
    QList<FormPart> lastForm() const;

private:
    FakeHttpServer m_server;
    int m_status = 200;
    QByteArray m_body;
};

} // namespace hl::test
