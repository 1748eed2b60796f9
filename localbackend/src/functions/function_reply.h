#pragma once

#include "http/http_response.h"

#include <QString>

namespace hl::localbackend {

// A function's refusal: `{"error": text}` with the status; the client shows the text.
HttpResponse functionError(int status, const QString &text);

} // namespace hl::localbackend
