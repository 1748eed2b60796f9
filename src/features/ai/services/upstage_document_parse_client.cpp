/*
 * Sends one document as a multipart POST and returns the JSON object that comes back. parse()
 * prepares the address, headers and time limit, send() reads the file, builds the form and checks
 * the status, and decodeAnswer() turns the body into an object. send() is a free coroutine that
 * receives all it needs by value, including a share of the HTTP client, so a request under way
 * does not depend on the UpstageDocumentParseClient that started it.
 */
#include "features/ai/services/upstage_document_parse_client.h"

#include "base/error/app_exception.h"
#include "base/net/http_client.h"
#include "base/net/http_error.h"
#include "base/net/multipart_builder.h"
#include "features/ai/services/document_file_types.h"
#include "features/ai/services/picked_file_content.h"
#include "llm/providers/endpoint_url.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QStringDecoder>

namespace hl {

namespace {

// The charset the answer declares in its Content-Type, if any.
QByteArray declaredCharset(const HttpResponse &response)
{
    // The capture stops at a quote, semicolon or space, so `application/json; charset="euc-kr"`
    // gives `euc-kr`.
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = charset.match(QString::fromLatin1(response.header("Content-Type")));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

// Tries the body as it stands first and looks at the declared charset only when that fails, so a
// wrong charset header does no harm to a valid UTF-8 answer.
QJsonObject decodeAnswer(const HttpResponse &response)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError) {
        // Not UTF-8 JSON: read the text in the character set the answer names.
        QStringDecoder decoder(declaredCharset(response).constData());
        // Latin-1 gives every byte a character, so this fallback cannot fail itself; the second
        // parse decides whether the text is usable.
        const QString text =
            decoder.isValid() ? decoder.decode(response.body) : QString::fromLatin1(response.body);
        // Qt's JSON parser reads UTF-8 only, so the decoded text is encoded again before the
        // second try.
        document = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError)
            throw AppException(QStringLiteral("The document-parse answer is not JSON: ") +
                               error.errorString());
    }
    // A JSON array parses without error but has no named members for the callers to read.
    if (!document.isObject())
        throw AppException(QStringLiteral("The document-parse answer is not a JSON object."));
    return document.object();
}

// Reads the picked file off the event loop, then sends it with the parse options as the request's form.
QCoro::Task<QJsonObject> send(std::shared_ptr<HttpClient> http, HttpRequest request, PickedFile file)
{
    MultipartBuilder form;
    QCoro::Task<std::optional<QByteArray>> reading = pickedFileContent(file);
    if (const std::optional<QByteArray> content = co_await std::move(reading)) {
        const QString extension = DocumentFileTypes::extensionOf(file.name);
        // The part is named after the extension only, as in "document.pdf", so the user's own file
        // name is not sent.
        form.addFile(QStringLiteral("document"), QStringLiteral("document.") + extension,
                     DocumentFileTypes::contentType(extension), *content);
    }
    form.addField(QStringLiteral("ocr"), QStringLiteral("force"));
    form.addField(QStringLiteral("base64_encoding"), QStringLiteral("['table']"));
    form.addField(QStringLiteral("model"), QStringLiteral("document-parse"));
    // Both forms are requested because _extractTextFromAnalysisResult() reads the markdown and
    // falls back to the text. The list is sent as literal text, since a form field holds no
    // structure.
    form.addField(QStringLiteral("output_formats"), QStringLiteral("['text', 'markdown']"));
    const MultipartBody body = form.build();
    // The type comes from the built form because it must name the same boundary that separates the
    // parts in the body.
    request.headers.append({"Content-Type", body.contentType});
    request.body = body.data;

    HttpResponse response;
    try {
        response = co_await http->send(std::move(request));
    } catch (const HttpError &error) {
        // Only errors that carry an HTTP status get the short message; others, which have no
        // status to show, pass through unchanged.
        if (error.kind() == HttpError::Kind::Status)
            throw AppException(QStringLiteral("Upstage API 호출 실패: %1").arg(error.status()));
        throw;
    }
    // A status that send() returns without throwing may still be something other than 200, and its
    // body is not taken for an answer.
    if (response.status != 200)
        throw AppException(QStringLiteral("Upstage API 호출 실패: %1").arg(response.status));
    co_return decodeAnswer(response);
}

} // namespace

UpstageDocumentParseClient::UpstageDocumentParseClient(QUrl baseUrl, std::chrono::milliseconds answerLimit)
    : m_baseUrl(std::move(baseUrl)), m_answerLimit(answerLimit), m_http(std::make_shared<HttpClient>())
{
}

UpstageDocumentParseClient::~UpstageDocumentParseClient() = default;

QCoro::Task<QJsonObject> UpstageDocumentParseClient::parse(PickedFile file, QString apiKey) const
{
    HttpRequest request;
    request.method = "POST";
    request.url = llm::endpointUrl(m_baseUrl, QStringLiteral("/v1/document-ai/document-parse"));
    request.headers = {{"Authorization", QByteArray("Bearer ").append(apiKey.toUtf8())},
                       {"Accept", "application/json"},
                       {"Accept-Charset", "utf-8"}};
    request.timeout = m_answerLimit;
    // The limit applies to silence, not to the whole exchange: with 120 seconds, an upload of five
    // minutes is fine as long as data keeps moving.
    request.timeLimit = HttpRequest::TimeLimit::Silence;
    // The key must not follow a redirect to another host.
    request.followRedirects = false;
    return send(m_http, std::move(request), std::move(file));
}

} // namespace hl
