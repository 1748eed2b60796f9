/*
 * Looks up a model's output limit by its exact name: "claude-3-5-haiku-latest" gives 8192, while
 * any name not listed gives 4096.
 */
#include "llm/providers/anthropic_output_limits.h"

#include <QHash>

namespace hl::llm {

int AnthropicOutputLimits::maxOutputTokens(const QString &model)
{
    static const QHash<QString, int> limits{
        {QStringLiteral("claude-sonnet-4-20250514"), 64000},
        {QStringLiteral("claude-3-5-haiku-latest"), 8192},
    };
    return limits.value(model, fallbackMaxOutputTokens);
}

} // namespace hl::llm
