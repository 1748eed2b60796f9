#pragma once

#include "features/ai/models/picked_file.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

// The document-parse service as the PDF library uses it: the answer for a picked PDF, and its text.
class PdfUtils
{
public:
    // What a parse without the service's key fails with, in words the user can act on.
    static const QString missingKeyMessage;

    // The decoded answer of the document-parse service at `parseServiceUrl` for the file (its bytes, else
    // the file at its path). Throws on every failure: no key (missingKeyMessage), no file data, a time-out, a
    // status other than 200, an answer that is not a JSON object.
    static QCoro::Task<std::optional<QJsonObject>>
    callUpstageDocumentParse(backend::SupabaseClient &client, QUrl parseServiceUrl, PickedFile file);

    // The answer's elements as one text, each "(page: <page>) <markdown or text>", charts, figures and
    // footers left out; none when nothing usable is in it.
    static std::optional<QString> extractTextFromAnalysisResult(const QJsonObject &answer);

    // The key from the backend's key function; none (after a console line) on any failure.
    static QCoro::Task<std::optional<QString>> _getUpstageApiKey(backend::SupabaseClient &client);
};

} // namespace hl
