#pragma once

#include <QString>

namespace hl {

// A web-search answer cut into the model's reasoning and the part the user reads.
struct ThinkingSplit
{
    QString thinking;
    QString normal;

    // Takes the <think>…</think> blocks and the paragraphs that log tool use ("Function …",
    // "Extracted content …") as reasoning. Without any reasoning the text comes back whole as normal,
    // so a block still open while streaming stays visible until it closes.
    static ThinkingSplit _parseThinkingContent(const QString &text);

    friend bool operator==(const ThinkingSplit &, const ThinkingSplit &) = default;
};

} // namespace hl
