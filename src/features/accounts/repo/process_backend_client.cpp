/*
 * Turns the process-wide client pointer, which may still be null, into a reference, throwing so
 * that callers need no null test.
 */
#include "features/accounts/repo/process_backend_client.h"

#include "backend/supabase_client.h"
#include "base/error/app_exception.h"

namespace hl {

backend::SupabaseClient &processBackendClient()
{
    backend::SupabaseClient *client = backend::SupabaseClient::instance();
    if (!client)
        throw AppException(QStringLiteral("The backend client has not been set up."));
    return *client;
}

} // namespace hl
