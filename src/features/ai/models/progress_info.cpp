#include "features/ai/models/progress_info.h"

#include "base/error/app_exception.h"
#include "features/ai/models/json_member.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>
#include <QVariant>

#include <cmath>

namespace hl {

namespace {

bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// JSON does not tell 3 from 3.0, so any whole number counts.
bool isInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return std::isfinite(number) && std::trunc(number) == number;
}

// Entries are shown as they came; a query that is not text still shows in its JSON form.
QString entryText(const QJsonValue &value)
{
    return value.isString() ? value.toString() : value.toVariant().toString();
}

} // namespace

ProgressInfo ProgressInfo::fromJson(const QJsonObject &json)
{
    const QJsonValue step = json.value(u"step");
    if (!isAbsent(step) && !isInteger(step))
        throw AppException(QStringLiteral("\"step\" is not an integer"));
    ProgressInfo info;
    info.action = textMember(json, u"action");
    info.description = textMember(json, u"description");
    const QJsonValue details = json.value(u"details");
    if (!isAbsent(details)) {
        if (!details.isObject())
            throw AppException(QStringLiteral("\"details\" is not a map"));
        info.details = details.toObject();
    }
    return info;
}

QString ProgressInfo::detailsDisplay() const
{
    if (!details)
        return {};
    if (details->contains(u"queries")) {
        const QJsonArray queries = details->value(u"queries").toArray();
        QStringList shown;
        for (qsizetype i = 0; i < std::min<qsizetype>(2, queries.size()); ++i)
            shown.append(entryText(queries.at(i)));
        QString line = u"검색어: " + shown.join(u", ");
        if (queries.size() > 2)
            line += u" 외 " + QString::number(queries.size() - 2) + u"개";
        return line;
    }
    if (details->contains(u"urls"))
        return u"추출 대상: " + QString::number(details->value(u"urls").toArray().size()) + u"개 사이트";
    return {};
}

} // namespace hl
