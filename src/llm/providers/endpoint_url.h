#pragma once

#include <QString>
#include <QUrl>

namespace hl::llm {

// `base` with `path` appended to its path ("https://h/v1" + "/chat/completions"), one slash between
// them, whatever the base ends with. `path` must already be percent-encoded where needed.
QUrl endpointUrl(const QUrl &base, const QString &path);

} // namespace hl::llm
