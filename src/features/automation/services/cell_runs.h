#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace hl {

class PythonSession;
class VirtualEnvironmentManager;

// What a cell shows after a run: an output or an error, never both.
struct CellOutcome
{
    std::optional<QString> output;
    std::optional<QString> error;
};

// Runs a code cell in `session`. Never throws: a failure becomes the cell's error.
QCoro::Task<CellOutcome> runCodeCell(PythonSession &session, QString code);

// Installs the package of a pip cell into the shared environment. Never throws.
QCoro::Task<CellOutcome> runPipCell(VirtualEnvironmentManager &manager, QString code);

} // namespace hl
