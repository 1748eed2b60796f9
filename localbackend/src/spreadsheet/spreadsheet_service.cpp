#include "spreadsheet/spreadsheet_service.h"

#include "base/error/app_exception.h"
#include "core/backend.h"
#include "core/service_registry.h"
#include "http/http_request.h"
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

QList<SheetText> readWorkbook(const QByteArray &bytes)
{
    if (bytes.startsWith("PK\x03\x04"))
        return readXlsx(bytes);
    if (bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return readXls(bytes);
    throw AppException(QStringLiteral("The file is not an Excel workbook"));
}

} // namespace

void SpreadsheetService::start(Backend &backend)
{
    Route route;
    route.methods = {QByteArrayLiteral("POST")};
    route.path = QRegularExpression(QStringLiteral("/spreadsheet/parse/text-only/?"));
    route.requiresApiKey = false;
    route.handler = [](const HttpRequest &request) {
        return parse(request);
    };
    backend.gateway().addRoute(std::move(route));
}

HttpResponse SpreadsheetService::parse(const HttpRequest &request)
{
    QByteArray bytes;
    try {
        bytes = UploadBody::from(request).bytes;
    } catch (const AppException &error) {
        return refusal(400, error.message());
    }
    if (bytes.isEmpty())
        return refusal(400, QStringLiteral("No file was sent"));
    try {
        const QString text = workbookText(readWorkbook(bytes));
        return HttpResponse::json(
            200, QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("extracted_text"), text}});
    } catch (const AppException &error) {
        return refusal(422, error.message());
    }
}

HL_LOCALBACKEND_SERVICE(SpreadsheetService);

} // namespace hl::localbackend
