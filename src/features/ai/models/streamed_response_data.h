#pragma once

#include "features/ai/models/chat_response.h"
#include "features/ai/models/progress_info.h"

#include <QString>

#include <optional>

namespace hl {

// One item of a web-search answer stream; the client sets exactly one field per item.
struct StreamedResponseData
{
    std::optional<QString> text;          // the next piece of the answer
    std::optional<ChatResponse> urlData;  // the answer's sources
    std::optional<QString> error;         // reported by the service, or met reading an event
    std::optional<ProgressInfo> progress; // the service's current step

    static StreamedResponseData ofText(QString text) { return {std::move(text), {}, {}, {}}; }
    static StreamedResponseData ofUrls(ChatResponse urls) { return {{}, std::move(urls), {}, {}}; }
    static StreamedResponseData ofError(QString error) { return {{}, {}, std::move(error), {}}; }
    static StreamedResponseData ofProgress(ProgressInfo progress)
    {
        return {{}, {}, {}, std::move(progress)};
    }

    friend bool operator==(const StreamedResponseData &, const StreamedResponseData &) = default;
};

} // namespace hl
