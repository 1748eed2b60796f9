#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <exception>
#include <optional>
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

// A failure that comes with what the user is to read about it. A task a view started shows this
// notice in place of the words its caller gave for a failure, so the user reads it once, in its own
// colour, however many bars the window showed meanwhile; the log gets the cause's detail (none: the
// work logged it where it happened).
class NoticedFailure : public std::exception
{
public:
    NoticedFailure(Notice notice, std::exception_ptr cause);
    // The same for a notice the work showed itself already: it is not shown again.
    static NoticedFailure told(Notice notice, std::exception_ptr cause);

    const Notice &notice() const { return m_notice; }
    const std::exception_ptr &cause() const { return m_cause; }
    bool shown() const { return m_shown; }
    // The cause's detail, for the log.
    const char *what() const noexcept override;

private:
    Notice m_notice;
    std::exception_ptr m_cause;
    QByteArray m_detail;
    bool m_shown = false;
};

} // namespace hl

Q_DECLARE_METATYPE(hl::Notice)
