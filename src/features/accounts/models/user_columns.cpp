/*
 * Ties each column name to a pointer to the profile member it fills, and derives every name list
 * from that single table. The table and the two name lists are built on first use and then shared
 * by reference, while the public select list is joined anew on each call.
 */
#include "features/accounts/models/user_columns.h"

namespace hl::user_columns {

namespace {

// With secretOnly false the condition holds for every column; with true only the marked ones pass.
// Table order is kept in both cases.
QStringList namesOf(bool secretOnly)
{
    QStringList names;
    for (const Column &column : table()) {
        if (column.secret || !secretOnly)
            names << column.name;
    }
    return names;
}

} // namespace

const std::vector<Column> &table()
{
    using P = UserProfileModel;
    // The third value defaults to false, so a column added without it lands in publicSelection()
    // and is asked for when reading another user's row. Mark a private column true here; nothing
    // else decides it.
    static const std::vector<Column> columns{
        {QStringLiteral("id"), &P::id},
        {QStringLiteral("email"), &P::email},
        {QStringLiteral("user_name"), &P::userName},
        {QStringLiteral("real_name"), &P::realName},
        {QStringLiteral("phone_number"), &P::phoneNumber},
        {QStringLiteral("has_avatar"), &P::hasAvatar},
        {QStringLiteral("avatar_url"), &P::avatarUrl},
        {QStringLiteral("has_message_lock"), &P::hasMessageLock},
        {QStringLiteral("message_lock_number"), &P::messageLockNumber, true},
        {QStringLiteral("has_openai_key"), &P::hasOpenaiKey},
        {QStringLiteral("openai_api_key"), &P::openaiApiKey, true},
        {QStringLiteral("has_anthropic_key"), &P::hasAnthropicKey},
        {QStringLiteral("anthropic_api_key"), &P::anthropicApiKey, true},
        {QStringLiteral("has_gemini_key"), &P::hasGeminiKey},
        {QStringLiteral("gemini_api_key"), &P::geminiApiKey, true},
        {QStringLiteral("has_grok_key"), &P::hasGrokKey},
        {QStringLiteral("grok_api_key"), &P::grokApiKey, true},
        {QStringLiteral("has_openrouter_key"), &P::hasOpenrouterKey},
        {QStringLiteral("openrouter_api_key"), &P::openrouterApiKey, true},
        {QStringLiteral("is_online"), &P::isOnline},
        {QStringLiteral("has_google_calendar_enabled"), &P::hasGoogleCalendarEnabled},
        {QStringLiteral("google_calendar_refresh_token"), &P::googleRefreshToken, true},
        {QStringLiteral("has_buy_me_a_coffee"), &P::hasBuyMeACoffee},
        {QStringLiteral("buy_me_a_coffee_name"), &P::buyMeACoffeeName},
    };
    return columns;
}

const QStringList &all()
{
    // The table is itself a static inside a function, so it is ready here even if this runs while
    // other statics are being set up.
    static const QStringList names = namesOf(false);
    return names;
}

const QStringList &secret()
{
    static const QStringList names = namesOf(true);
    return names;
}

QString publicSelection()
{
    QStringList names;
    for (const Column &column : table()) {
        // Leaves no gap for a skipped column: message_lock_number drops out and the list reads
        // "has_message_lock,has_openai_key".
        if (!column.secret)
            names << column.name;
    }
    return names.join(QLatin1Char(','));
}

} // namespace hl::user_columns
