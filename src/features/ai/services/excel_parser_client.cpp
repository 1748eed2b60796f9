/*
 * Sends a picked spreadsheet to the parser service as a multipart form and returns the text it
 * extracted. extractText() checks the address and prepares the request; the send() coroutine then
 * reads the file, adds the form and judges the answer. A status other than 200 throws, while a 200
 * answer without usable text gives an empty optional.
 */
#include "features/ai/services/excel_parser_client.h"

#include "base/error/app_exception.h"
#include "base/net/http_client.h"
#include "base/net/multipart_builder.h"
#include "features/ai/services/document_file_types.h"
#include "features/ai/services/own_service_exchange.h"
#include "features/ai/services/picked_file_content.h"
#include "llm/providers/endpoint_url.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace hl {

namespace {

std::optional<QString> textOf(const QByteArray &body)
{
    const QJsonValue text =
        ownServiceSuccess(QJsonDocument::fromJson(body).object()).value(u"extracted_text");
    // An empty string is still a text; only a missing or non-string member gives no value.
    return text.isString() ? std::optional<QString>(text.toString()) : std::nullopt;
}

// Reads the picked file off the event loop, then sends it as the request's form.
QCoro::Task<std::optional<QString>> send(std::shared_ptr<HttpClient> http, HttpRequest request,
                                         PickedFile file)
{
    MultipartBuilder form;
    QCoro::Task<std::optional<QByteArray>> reading = pickedFileContent(file);
    // When no content could be had, the form is built without a file part and the request still
    // goes out.
    if (const std::optional<QByteArray> content = co_await std::move(reading))
        form.addFile(QStringLiteral("file"), file.name,
                     DocumentFileTypes::excelContentType(DocumentFileTypes::extensionOf(file.name)),
                     *content);
    const MultipartBody body = form.build();
    // Has to come from the built form, since it names the boundary that separates the parts of
    // this body.
    request.headers.append({"Content-Type", body.contentType});
    request.body = body.data;
    const HttpResponse response = co_await exchangeWithOwnService(std::move(http), std::move(request));
    if (response.status != 200)
        throw ownServiceRefusal(QStringLiteral("Excel Parser API 오류"), response, QStringLiteral("error"));
    co_return textOf(response.body);
}

} // namespace

ExcelParserClient::ExcelParserClient(QUrl baseUrl, std::chrono::milliseconds answerLimit)
    : m_baseUrl(std::move(baseUrl)), m_answerLimit(answerLimit), m_http(std::make_shared<HttpClient>())
{
}

ExcelParserClient::~ExcelParserClient() = default;

QCoro::Task<std::optional<QString>> ExcelParserClient::extractText(PickedFile file, QString accessToken) const
{
    // The host is tested too, because a URL without a scheme, such as "parser.local/parse", can be
    // valid as a relative one and has no host.
    if (!m_baseUrl.isValid() || m_baseUrl.host().isEmpty())
        throw AppException(QStringLiteral("The spreadsheet parser's address is not set."));
    HttpRequest request;
    request.method = "POST";
    request.url = llm::endpointUrl(m_baseUrl, QStringLiteral("/parse/text-only"));
    request.headers = {{"Accept", "application/json"}};
    // Without a token the request carries no Authorization header at all.
    if (!accessToken.isEmpty())
        request.headers.append({"Authorization", "Bearer " + accessToken.toUtf8()});
    request.timeout = m_answerLimit;
    request.timeLimit = HttpRequest::TimeLimit::Silence;
    // The coroutine owns its request and file and shares the HTTP client, so it does not refer
    // back to this object.
    return send(m_http, std::move(request), std::move(file));
}

} // namespace hl
