#include "spreadsheet/spreadsheet_service.h"

#include "base/error/app_exception.h"
#include "core/backend.h"
#include "core/service_registry.h"
#include "http/bearer_token.h"
#include "http/http_request.h"
#include "spreadsheet/workbook_limits.h"
#include "spreadsheet/workbook_text.h"
#include "spreadsheet/xls_reader.h"
#include "spreadsheet/xlsx_reader.h"
#include "storage/upload_body.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace hl::localbackend {

namespace {

HttpResponse refusal(int status, const QString &message)
{
    return HttpResponse::json(
        status, QJsonObject{{QStringLiteral("success"), false}, {QStringLiteral("error"), message}});
}

QString readWorkbook(const QByteArray &bytes)
{
    if (bytes.startsWith("PK\x03\x04"))
        return readXlsx(bytes);
    if (bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return readXls(bytes);
    throw notAWorkbook();
}

// Signed-in users and the service role; the anon key and anonymous calls are not callers here.
bool isSignedInCaller(const BearerToken &token)
{
    return token.state == BearerToken::State::Valid &&
           (token.caller.role == u"authenticated" || token.caller.role == u"service_role");
}

} // namespace

void SpreadsheetService::start(Backend &backend)
{
    m_jwt = &backend.jwt();
    Route route;
    route.methods = {QByteArrayLiteral("POST")};
    route.path = QRegularExpression(QStringLiteral("/spreadsheet/parse/text-only/?"));
    // Like the functions, the parser checks the caller's token itself and asks no API key.
    route.requiresApiKey = false;
    route.handler = [this](const HttpRequest &request) {
        return parse(request);
    };
    route.maxBodyBytes = maxBodyBytes;
    route.tooLarge = [](qint64 limit) {
        return refusal(413,
                       QStringLiteral("The file is larger than the %1 bytes the parser takes").arg(limit));
    };
    backend.gateway().addRoute(std::move(route));
}

HttpResponse SpreadsheetService::parse(const HttpRequest &request) const
{
    if (!isSignedInCaller(BearerToken::from(request, *m_jwt)))
        return refusal(401, QStringLiteral("Sign in first"));
    QByteArray bytes;
    try {
        bytes = UploadBody::from(request).bytes;
    } catch (const AppException &error) {
        return refusal(400, error.message());
    }
    if (bytes.isEmpty())
        return refusal(400, QStringLiteral("No file was sent"));
    try {
        const QString text = readWorkbook(bytes);
        return HttpResponse::json(
            200, QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("extracted_text"), text}});
    } catch (const WorkbookTooLarge &error) {
        return refusal(413, error.message());
    } catch (const AppException &error) {
        return refusal(422, error.message());
    }
}

HL_LOCALBACKEND_SERVICE(SpreadsheetService);

} // namespace hl::localbackend
