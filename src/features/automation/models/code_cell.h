#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace hl {

// One cell of the cell editor: its code and the outcome of its last run.
struct CodeCell
{
    QString code;
    std::optional<QString> output;
    std::optional<QString> error;
    std::optional<QDateTime> lastRun;
    bool isExecuting = false;

    // Whether the cell is a pip command rather than Python: its trimmed code begins with "!pip" or "pip".
    static bool isPipCommand(const QString &code);
    // The package of "pip install NAME" (or "!pip install NAME"), split at single blanks as written;
    // none for any other shape.
    static std::optional<QString> extractPackageName(const QString &code);
};

} // namespace hl
