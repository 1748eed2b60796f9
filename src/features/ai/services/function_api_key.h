#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

namespace hl {

namespace backend {
class SupabaseClient;
}

// The API key a server-side function hands out (`get-openai-key`, `get-upstage-key`): the "apiKey"
// text of its answer, or nothing when it has none or fails; a failure is logged as
// "Failed to get <service> API key: …".
QCoro::Task<std::optional<QString>> fetchFunctionApiKey(backend::SupabaseClient &client, QString function,
                                                        QString service);

// The OpenAI key from the backend's key function, fetched at every use and never kept; throws
// AppException "OpenAI API key not available" when there is none.
QCoro::Task<QString> requireOpenAiApiKey(backend::SupabaseClient &client);

} // namespace hl
