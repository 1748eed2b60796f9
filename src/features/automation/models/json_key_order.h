#pragma once

#include <QByteArrayView>
#include <QStringList>

namespace hl {

// The keys of the JSON object `json` as they stand in its text (QJsonObject sorts them), each once.
// Empty when the text is not one object; the caller parses the values as usual.
QStringList keysInWrittenOrder(QByteArrayView json);

} // namespace hl
