/*
 * Turns a failed HTTP answer into one BackendException by trying the field names of several error
 * formats in a fixed order. A body that is not a JSON object becomes the message as plain text; an
 * object is searched key by key, and the first key with non-empty text wins. The exception ends up
 * with a message either way, if need be one built from the status.
 */
#include "backend/client/error_decoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace hl::backend {

namespace {

QString text(const QJsonValue &value)
{
    // Whole numbers become their digits, so 404 and "404" read the same. Null, booleans and
    // missing keys give an empty string, which firstText() treats as absent.
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toInteger());
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return {};
}

QString firstText(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QString value = text(object.value(QLatin1String(key)));
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QString statusText(int status)
{
    return QStringLiteral("The backend answered with HTTP status %1").arg(status);
}

} // namespace

BackendException decodeError(const HttpResponse &response)
{
    int status = response.status;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        const QString body = QString::fromUtf8(response.body).trimmed();
        return BackendException(status, QString(), body.isEmpty() ? statusText(status) : body);
    }

    const QJsonObject object = document.object();
    // Storage reports the meaning in statusCode and sends HTTP 400 for nearly everything.
    if (object.contains(QLatin1String("statusCode"))) {
        bool ok = false;
        const int semantic = text(object.value(QLatin1String("statusCode"))).toInt(&ok);
        // A statusCode that is zero, negative or not a number leaves the HTTP status in place.
        if (ok && semantic > 0)
            status = semantic;
    }

    QString code = firstText(object, {"error_code", "code", "error"});
    QString message = firstText(object, {"message", "msg", "error_description"});
    // With only {"error": "Not found"}, "error" has already been taken as the code. It serves as
    // the message instead, and the code is looked up again without it, here ending up empty.
    if (message.isEmpty()) {
        message = firstText(object, {"error"});
        if (message == code)
            code = firstText(object, {"error_code", "code"});
    }
    if (message.isEmpty())
        message = statusText(status);
    return BackendException(status, code, message, text(object.value(QLatin1String("details"))),
                            text(object.value(QLatin1String("hint"))));
}

} // namespace hl::backend
