/*
 * Turns an uploaded workbook into JSON holding its text. mount() registers the route and keeps the
 * token store and worker pool that parse() needs, so it has to run before a request arrives.
 * parse() checks the caller on the event loop, then passes the request to a worker, where textOf()
 * takes out the file's bytes, readWorkbook() picks a reader and failures become refusals with a
 * status.
 */
#include "spreadsheet/spreadsheet_service.h"

#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "http/gateway.h"
#include "project_services/service_caller.h"
#include "spreadsheet/workbook_limits.h"
#include "spreadsheet/workbook_text.h"
#include "spreadsheet/xls_reader.h"
#include "spreadsheet/xlsx_reader.h"
#include "storage/upload_body.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QtConcurrent>

#include <QCoroFuture>

namespace hl::localbackend {

namespace {

HttpResponse refusal(int status, const QString &message)
{
    return HttpResponse::json(
        status, QJsonObject{{QStringLiteral("success"), false}, {QStringLiteral("error"), message}});
}

QString readWorkbook(const QByteArray &bytes)
{
    // The signature of a zip member's header. An archive with no members starts with PK\x05\x06
    // instead, so it falls through to notAWorkbook().
    if (bytes.startsWith("PK\x03\x04"))
        return readXlsx(bytes);
    if (bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return readXls(bytes);
    throw notAWorkbook();
}

HttpResponse textOf(const HttpRequest &request)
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
        const QString text = readWorkbook(bytes);
        return HttpResponse::json(
            200, QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("extracted_text"), text}});
    } catch (const WorkbookTooLarge &error) {
        // WorkbookTooLarge is an AppException, so its handler must stand before the wider one; in
        // the other order an oversized workbook would answer 422.
        return refusal(413, error.message());
    } catch (const AppException &error) {
        return refusal(422, error.message());
    }
}

} // namespace

void SpreadsheetService::mount(ProjectServiceHost &host)
{
    m_tokens = &host.tokens;
    m_workers = &host.gateway.workers();
    Route route;
    route.methods = {QByteArrayLiteral("POST")};
    route.path = QRegularExpression(QStringLiteral("/spreadsheet/parse/text-only/?"));
    // Like the functions, the parser checks the caller's token itself and asks no API key.
    route.requiresApiKey = false;
    // The handler holds a bare `this`, so the service must outlive the route.
    route.asyncHandler = [this](HttpRequest request) {
        return parse(std::move(request));
    };
    route.maxBodyBytes = maxBodyBytes;
    route.tooLarge = [](qint64 limit) {
        return refusal(413,
                       QStringLiteral("The file is larger than the %1 bytes the parser takes").arg(limit));
    };
    host.gateway.addRoute(std::move(route));
}

QCoro::Task<HttpResponse> SpreadsheetService::parse(HttpRequest request)
{
    QCoro::Task<ServiceCaller> checking = ServiceCaller::of(request, *m_tokens);
    const ServiceCaller caller = co_await std::move(checking);
    if (!caller.isSignedIn())
        co_return refusal(401, QStringLiteral("Sign in first"));
    // A workbook takes a while to read: a worker reads it while the event loop goes on serving.
    // Failures are caught on the worker, since a future hands on only exceptions of Qt's own kind.
    const auto reading = [request = std::move(request)] {
        try {
            return textOf(request);
        } catch (...) {
            // textOf() answers for each AppException itself; what lands here is the rest, such as
            // std::bad_alloc.
            return refusal(500, errorText(std::current_exception()));
        }
    };
    // run() stores its own copy of the lambda, and the request with it, so the worker borrows
    // nothing from this coroutine's frame.
    QFuture<HttpResponse> answering = QtConcurrent::run(m_workers, reading);
    const HttpResponse response = co_await answering;
    co_return response;
}

} // namespace hl::localbackend
