#include "features/ai/models/progress_info.h"

#include "base/json/json_row.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>
#include <QVariant>

namespace hl {

namespace {

// Entries are shown as they came; a query that is not text still shows in its JSON form.
QString entryText(const QJsonValue &value)
{
    return value.isString() ? value.toString() : value.toVariant().toString();
}

} // namespace

ProgressInfo ProgressInfo::fromJson(const QJsonObject &json)
{
    const JsonRow reader(json, QStringLiteral("progress"));
    // The step is not kept, but one that is no whole number means the event is not what it claims.
    static_cast<void>(reader.optionalInteger(u"step"));
    ProgressInfo info;
    info.action = reader.textOrEmpty(u"action");
    info.description = reader.textOrEmpty(u"description");
    info.details = reader.optionalObject(u"details");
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
