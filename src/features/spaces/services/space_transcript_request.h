#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace hl {

// A video's captions as the transcript service cuts them, as the edit dialog uses them.
struct EditTranscript
{
    QString videoId;
    QString originalUrl;
    // Given when the service knows them; empty otherwise.
    QString title;
    QString author;
    QStringList chunkTexts;
};

// The short request of the transcript service: POST "<base>/transcript/chunked" with {"url"} alone,
// the service choosing the languages and the cutting. It goes through YouTubeTranscriptClient to
// `serviceUrl`, the address TranscriptServiceEndpoint gives.
class SpaceTranscriptRequest
{
public:
    static constexpr std::chrono::seconds timeLimit{60};

    // Asked as the user of `accessToken`. None for an answer other than 200 and for any failure
    // (printed); never throws.
    static QCoro::Task<std::optional<EditTranscript>> fetch(QUrl serviceUrl, QString url,
                                                            QString accessToken);
};

} // namespace hl
