#pragma once

namespace hl::llm {

// The outside services the LLM layer talks to, each at its own base URL.
enum class LlmService {
    OpenAI,     // chat completions and embeddings
    XAI,        // OpenAI-compatible
    OpenRouter, // OpenAI-compatible
    Anthropic,
    Gemini,
};

} // namespace hl::llm
