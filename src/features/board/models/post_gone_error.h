#pragma once

#include "base/error/app_exception.h"

#include <QString>

namespace hl {

// A write about a post, or the comment a reply answers, that no longer exists: its author deleted it
// while it was open here. The message says so in the board's words; `detail` keeps what the backend
// answered, for the log.
class PostGoneError : public AppException
{
public:
    static const QString commentRefusedText;
    static const QString replyRefusedText;

    PostGoneError(QString message, QString detail);

    const QString &detail() const { return m_detail; }

private:
    QString m_detail;
};

} // namespace hl
