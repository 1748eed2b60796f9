#pragma once

#include <QString>

namespace hl::llm {

// The most output tokens each Claude model the product offers may write in one answer, so that no
// answer stops short of what the model can give. A model missing from the table gets
// fallbackMaxOutputTokens, which every Claude model accepts.
class AnthropicOutputLimits
{
public:
    AnthropicOutputLimits() = delete;

    static constexpr int fallbackMaxOutputTokens = 4096;

    static int maxOutputTokens(const QString &model);
};

} // namespace hl::llm
