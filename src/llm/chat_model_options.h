#pragma once

#include <QString>

#include <optional>

namespace hl::llm {

// What every chat model is configured with; all else keeps the adapter's defaults.
struct ChatModelOptions
{
    QString model;                     // the id the provider expects, e.g. "gpt-4.1"
    std::optional<double> temperature; // unset: not sent, the provider's own default applies
};

} // namespace hl::llm
