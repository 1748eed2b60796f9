#pragma once

#include "features/ai/models/picked_file.h"

#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace hl {

class HttpClient;

// The deployment's own spreadsheet parser: a workbook up as multipart form data, its text back.
class ExcelParserClient
{
public:
    static constexpr std::chrono::milliseconds defaultAnswerLimit = std::chrono::seconds(60);

    explicit ExcelParserClient(QUrl baseUrl, std::chrono::milliseconds answerLimit = defaultAnswerLimit);
    ~ExcelParserClient();

    // The extracted text (none when the parser sent none), asked for as the user whose access token is
    // given (the parser serves signed-in users only). The answer must begin to arrive within the
    // answer limit once the workbook is sent, and the upload may take as long as its bytes keep
    // flowing; neither the upload nor the answer may stall for longer than the limit. A
    // refusal throws the parser's "error", "알 수 없는 오류가 발생했습니다." without one, or, for a
    // status other than 200, "Excel Parser API 오류 (<status>): <error or reason>".
    QCoro::Task<std::optional<QString>> extractText(PickedFile file, QString accessToken) const;

private:
    QUrl m_baseUrl;
    std::chrono::milliseconds m_answerLimit;
    std::shared_ptr<HttpClient> m_http;
};

} // namespace hl
