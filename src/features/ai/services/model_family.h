#pragma once

#include <QString>

namespace hl {

// Which wording of the fixed prompts a model gets.
enum class ModelFamily { Gemini, Claude, Default };

// Chosen by the exact display name; any name not of the Gemini or Claude models takes the default.
ModelFamily modelFamilyOf(const QString &displayName);

} // namespace hl
