#pragma once

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

// The client start-up made for this process; throws AppException before there is one.
backend::SupabaseClient &processBackendClient();

} // namespace hl
