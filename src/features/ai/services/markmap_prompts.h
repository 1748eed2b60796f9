#pragma once

#include <QString>

namespace hl {

// What the chat model is told when it restructures a text into mind-map Markdown.
class MarkmapPrompts
{
public:
    MarkmapPrompts() = delete;

    static QString systemMessage();
    static QString userMessage(const QString &text);
};

} // namespace hl
