/*
 * Asks a backend function by name for an API key and gives back the "apiKey" text of its answer,
 * with a stricter OpenAI variant on top that turns a missing key into an exception.
 */
#include "features/ai/services/function_api_key.h"

#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"

#include <QJsonValue>

namespace hl {

QCoro::Task<std::optional<QString>> fetchFunctionApiKey(backend::SupabaseClient &client, QString function,
                                                        QString service)
{
    try {
        const QJsonValue answer = co_await client.functions().invoke(function);
        const QJsonValue key = answer[u"apiKey"];
        // An empty text still counts as a key here, while an answer without a text "apiKey" falls
        // through to nullopt and prints no warning.
        if (key.isString())
            co_return key.toString();
    } catch (...) {
        // Callers turn a missing key into their own "API key" error, which the user sees.
        printWarning(u"Failed to get " + service + u" API key: " + errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<QString> requireOpenAiApiKey(backend::SupabaseClient &client)
{
    const std::optional<QString> key =
        co_await fetchFunctionApiKey(client, QStringLiteral("get-openai-key"), QStringLiteral("OpenAI"));
    // Both a missing key and an empty one end here.
    if (!key || key->isEmpty())
        throw AppException(QStringLiteral("OpenAI API key not available"));
    co_return *key;
}

} // namespace hl
