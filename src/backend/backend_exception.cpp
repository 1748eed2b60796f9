#include "backend/backend_exception.h"

#include <utility>

namespace hl::backend {

BackendException::BackendException(int status, QString code, QString message, QString details, QString hint)
    : hl::AppException(std::move(message))
    , m_status(status)
    , m_code(std::move(code))
    , m_details(std::move(details))
    , m_hint(std::move(hint))
{
}

} // namespace hl::backend
