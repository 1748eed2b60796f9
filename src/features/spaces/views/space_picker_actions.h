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

// What the picker opens beyond itself, given by the screen that shows it.
struct SpacePickerActions
{
    // Without it the new-space dialog says the content step cannot be opened.
    SpaceContentStep contentStep;
    // The detail view of a space; without it "상세보기" is disabled.
    std::function<void(QWidget *parent, const QString &spaceId)> openDetails;
};

} // namespace hl
