#pragma once

#include "base/error/app_exception.h"
#include "base/net/http_request.h"
#include "base/net/http_response.h"

#include <QJsonObject>
#include <QString>

#include <QCoroTask>

#include <memory>

namespace hl {

class HttpClient;

// The deployment's own JSON services (the spreadsheet parser, the transcript service) answer alike:
// 200 with {"success": true, ...} or {"success": false, "error": ...}, another status with its reason
// in the body. These are the parts of that exchange their clients share.

// Sends the request and gives the answer whatever its status; throws as HttpClient does when no
// answer arrives (connection failure, time limit).
QCoro::Task<HttpResponse> exchangeWithOwnService(std::shared_ptr<HttpClient> http, HttpRequest request);

// "<label> (<status>): <reason>": the reason is the answer's text under `reasonKey`, else the
// status's reason phrase.
AppException ownServiceRefusal(const QString &label, const HttpResponse &response, const QString &reasonKey);

// The answer when its "success" is true; else throws its "error" text, or "알 수 없는 오류가
// 발생했습니다." without one.
QJsonObject ownServiceSuccess(const QJsonObject &answer);

} // namespace hl
