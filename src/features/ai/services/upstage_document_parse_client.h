#pragma once

#include "features/ai/models/picked_file.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <memory>

namespace hl {

class HttpClient;

// The document-parse API: one document up as multipart form data, its page elements back as JSON.
class UpstageDocumentParseClient
{
public:
    // `baseUrl` is the API's host; the endpoint path is added here.
    explicit UpstageDocumentParseClient(QUrl baseUrl);
    ~UpstageDocumentParseClient();

    // The decoded answer object. The answer must come within 120 seconds; a status other than 200
    // throws "Upstage API 호출 실패: <status>". A file with neither bytes nor path goes without a
    // file part.
    QCoro::Task<QJsonObject> parse(PickedFile file, QString apiKey) const;

private:
    QUrl m_baseUrl;
    std::shared_ptr<HttpClient> m_http;
};

} // namespace hl
