#pragma once

#include "document/delta_operation.h"

#include <QJsonArray>
#include <QList>

namespace hl {

// The review pane's document: the proposed content against the previous one, with added text green
// and removed text red and struck through. Throws AppException "Content item is not a Map: <item>"
// when either content holds something other than operation maps.
QList<document::DeltaOperation> mergeDiff(const QJsonArray &previousContent, const QJsonArray &forkedContent);

} // namespace hl
