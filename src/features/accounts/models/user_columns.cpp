#include "features/accounts/models/user_columns.h"

namespace hl::user_columns {

const QStringList &all()
{
    static const QStringList columns{
        QStringLiteral("id"),
        QStringLiteral("email"),
        QStringLiteral("user_name"),
        QStringLiteral("real_name"),
        QStringLiteral("phone_number"),
        QStringLiteral("has_avatar"),
        QStringLiteral("avatar_url"),
        QStringLiteral("has_message_lock"),
        QStringLiteral("message_lock_number"),
        QStringLiteral("has_openai_key"),
        QStringLiteral("openai_api_key"),
        QStringLiteral("has_anthropic_key"),
        QStringLiteral("anthropic_api_key"),
        QStringLiteral("has_gemini_key"),
        QStringLiteral("gemini_api_key"),
        QStringLiteral("has_grok_key"),
        QStringLiteral("grok_api_key"),
        QStringLiteral("has_openrouter_key"),
        QStringLiteral("openrouter_api_key"),
        QStringLiteral("is_online"),
        QStringLiteral("has_google_calendar_enabled"),
        QStringLiteral("google_calendar_refresh_token"),
        QStringLiteral("has_buy_me_a_coffee"),
        QStringLiteral("buy_me_a_coffee_name"),
    };
    return columns;
}

const QStringList &secret()
{
    static const QStringList columns{
        QStringLiteral("message_lock_number"),
        QStringLiteral("openai_api_key"),
        QStringLiteral("anthropic_api_key"),
        QStringLiteral("gemini_api_key"),
        QStringLiteral("grok_api_key"),
        QStringLiteral("openrouter_api_key"),
        QStringLiteral("google_calendar_refresh_token"),
    };
    return columns;
}

QString publicSelection()
{
    QStringList columns;
    for (const QString &column : all()) {
        if (!secret().contains(column))
            columns << column;
    }
    return columns.join(QLatin1Char(','));
}

} // namespace hl::user_columns
