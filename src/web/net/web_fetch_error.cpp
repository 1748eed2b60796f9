/*
 * Hands the message to AppException and keeps the kind beside it.
 */
#include "web/net/web_fetch_error.h"

namespace hl::web {

WebFetchError::WebFetchError(Kind kind, QString message) : AppException(std::move(message)), m_kind(kind)
{
}

} // namespace hl::web
