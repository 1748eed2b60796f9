#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace hl {

// One step of the web-search chat service's work, as the progress line shows it.
struct ProgressInfo
{
    // "web_search" and "extract_content" are the steps the progress line names; others are shown as
    // generic processing.
    QString action;
    QString description;
    // "queries": the search queries; "urls": the pages being read.
    std::optional<QJsonObject> details;

    // "step" must be an integer when present and is then dropped; "action" and "description" are
    // texts (absent: empty); "details" is an object or absent. Anything else throws AppException.
    static ProgressInfo fromJson(const QJsonObject &json);

    // The one-line summary under the step's text: "검색어: a, b 외 3개" for queries, "추출 대상: 4개
    // 사이트" for pages, otherwise empty.
    QString detailsDisplay() const;

    friend bool operator==(const ProgressInfo &, const ProgressInfo &) = default;
};

} // namespace hl
