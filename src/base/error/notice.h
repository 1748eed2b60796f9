#pragma once

#include <QString>

#include <utility>

namespace hl {

// How a notice reads to the user: a plain remark, work done, work partly done, or work that failed.
// The message bar paints each in its own colour, so a view never picks one.
enum class Severity { Info, Success, Warning, Failure };

// What a view model tells the user, in the product's words. The technical detail of a failure never
// goes in `text`: it goes to the log, at warning level.
struct Notice
{
    Severity severity = Severity::Info;
    QString text;

    static Notice info(QString text) { return {Severity::Info, std::move(text)}; }
    static Notice success(QString text) { return {Severity::Success, std::move(text)}; }
    static Notice warning(QString text) { return {Severity::Warning, std::move(text)}; }
    static Notice failure(QString text) { return {Severity::Failure, std::move(text)}; }

    bool operator==(const Notice &) const = default;
};

} // namespace hl
