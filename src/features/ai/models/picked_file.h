#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace hl {

// A file the user picked or dropped in this session: its name with the extension, and its bytes or
// its local path (at least one is expected).
struct PickedFile
{
    QString name;
    std::optional<QByteArray> bytes;
    std::optional<QString> path;
};

} // namespace hl
