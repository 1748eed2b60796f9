#include "features/ai/services/excel_parser_client.h"

#include "base/error/app_exception.h"
#include "base/net/http_client.h"
#include "base/net/http_error.h"
#include "base/net/multipart_builder.h"
#include "features/ai/services/document_file_types.h"
#include "features/ai/services/picked_file_content.h"
#include "llm/providers/endpoint_url.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace hl {

namespace {

QString reasonPhrase(int status)
{
    switch (status) {
    case 400:
        return QStringLiteral("Bad Request");
    case 401:
        return QStringLiteral("Unauthorized");
    case 403:
        return QStringLiteral("Forbidden");
    case 404:
        return QStringLiteral("Not Found");
    case 413:
        return QStringLiteral("Payload Too Large");
    case 415:
        return QStringLiteral("Unsupported Media Type");
    case 422:
        return QStringLiteral("Unprocessable Entity");
    case 429:
        return QStringLiteral("Too Many Requests");
    case 500:
        return QStringLiteral("Internal Server Error");
    case 502:
        return QStringLiteral("Bad Gateway");
    case 503:
        return QStringLiteral("Service Unavailable");
    case 504:
        return QStringLiteral("Gateway Timeout");
    default:
        return QString::number(status);
    }
}

AppException refusal(int status, const QByteArray &body)
{
    const QJsonValue error = QJsonDocument::fromJson(body)[u"error"];
    const QString reason = error.isString() ? error.toString() : reasonPhrase(status);
    return AppException(QStringLiteral("Excel Parser API 오류 (%1): %2").arg(status).arg(reason));
}

std::optional<QString> textOf(const QByteArray &body)
{
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    if (answer.value(u"success").toBool(false)) {
        const QJsonValue text = answer.value(u"extracted_text");
        return text.isString() ? std::optional<QString>(text.toString()) : std::nullopt;
    }
    const QJsonValue error = answer.value(u"error");
    throw AppException(error.isString() ? error.toString()
                                        : QStringLiteral("알 수 없는 오류가 발생했습니다."));
}

QCoro::Task<std::optional<QString>> send(std::shared_ptr<HttpClient> http, HttpRequest request)
{
    HttpResponse response;
    try {
        response = co_await http->send(std::move(request));
    } catch (const HttpError &error) {
        if (error.kind() == HttpError::Kind::Status)
            throw refusal(error.status(), error.body());
        throw;
    }
    if (response.status != 200)
        throw refusal(response.status, response.body);
    co_return textOf(response.body);
}

} // namespace

ExcelParserClient::ExcelParserClient(QUrl baseUrl, std::chrono::milliseconds answerLimit)
    : m_baseUrl(std::move(baseUrl)), m_answerLimit(answerLimit), m_http(std::make_shared<HttpClient>())
{
}

ExcelParserClient::~ExcelParserClient() = default;

QCoro::Task<std::optional<QString>> ExcelParserClient::extractText(PickedFile file) const
{
    if (!m_baseUrl.isValid() || m_baseUrl.host().isEmpty())
        throw AppException(QStringLiteral("The spreadsheet parser's address is not set."));
    MultipartBuilder form;
    if (const std::optional<QByteArray> content = pickedFileContent(file))
        form.addFile(QStringLiteral("file"), file.name,
                     DocumentFileTypes::excelContentType(DocumentFileTypes::extensionOf(file.name)),
                     *content);
    const MultipartBody body = form.build();

    HttpRequest request;
    request.method = "POST";
    request.url = llm::endpointUrl(m_baseUrl, QStringLiteral("/parse/text-only"));
    request.headers = {{"Accept", "application/json"}, {"Content-Type", body.contentType}};
    request.body = body.data;
    request.timeout = m_answerLimit;
    request.timeLimit = HttpRequest::TimeLimit::Silence;
    return send(m_http, std::move(request));
}

} // namespace hl
