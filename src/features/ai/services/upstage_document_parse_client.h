#pragma once

#include "features/ai/models/picked_file.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <memory>

namespace hl {

class HttpClient;

// The document-parse API: one document up as multipart form data, its page elements back as JSON.
class UpstageDocumentParseClient
{
public:
    static constexpr std::chrono::milliseconds defaultAnswerLimit = std::chrono::seconds(120);

    // `baseUrl` is the API's host; the endpoint path is added here.
    explicit UpstageDocumentParseClient(QUrl baseUrl,
                                        std::chrono::milliseconds answerLimit = defaultAnswerLimit);
    ~UpstageDocumentParseClient();

    // The decoded answer object. The answer must begin to arrive within the answer limit once the
    // document is sent, and the upload may take as long as its bytes keep flowing; neither may stall
    // for longer than the limit. A status other than 200 throws "Upstage API 호출 실패: <status>". A
    // file with neither bytes nor path goes without a file part.
    QCoro::Task<QJsonObject> parse(PickedFile file, QString apiKey) const;

private:
    QUrl m_baseUrl;
    std::chrono::milliseconds m_answerLimit;
    std::shared_ptr<HttpClient> m_http;
};

} // namespace hl
