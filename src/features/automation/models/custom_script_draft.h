#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace hl {

// What a stored script is saved with: its columns and the code of each cell, in order.
struct CustomScriptDraft
{
    QString name;
    std::optional<QString> description;
    bool isPublic = false;
    QString shareLevel;
    QStringList cells;
};

} // namespace hl
