#pragma once

#include "features/spaces/models/space_info.h"

#include <QJsonObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace hl {

// The second step of creating a space: shows the content dialog for `info` over `parent` and gives
// its completion map ("files", "fileIds"), or none when it was cancelled.
using SpaceContentStep =
    std::function<QCoro::Task<std::optional<QJsonObject>>(QWidget *parent, SpaceInfo info)>;

// What the picker opens beyond itself where a test stands in for it.
struct SpacePickerActions
{
    // The content dialog of a new space; the real one when not given.
    SpaceContentStep contentStep;
};

} // namespace hl
