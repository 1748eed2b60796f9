/*
 * Pairs a user's notice with the failure behind it, whose text is taken once, at construction.
 */
#include "base/error/notice.h"

#include "base/error/error_text.h"

namespace hl {

// m_detail reads the member m_cause, because the parameter has been moved from; this relies on
// m_cause being declared first.
NoticedFailure::NoticedFailure(Notice notice, std::exception_ptr cause)
    : m_notice(std::move(notice)), m_cause(std::move(cause)), m_detail(errorText(m_cause).toUtf8())
{
}

NoticedFailure NoticedFailure::told(Notice notice, std::exception_ptr cause)
{
    NoticedFailure failure(std::move(notice), std::move(cause));
    failure.m_shown = true;
    return failure;
}

const char *NoticedFailure::what() const noexcept
{
    return m_detail.constData();
}

} // namespace hl
