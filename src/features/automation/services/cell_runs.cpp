/*
 * Turns the run of a code or pip cell into a CellOutcome: each coroutine catches what its session
 * or manager throws, so the caller reads failures from `error`.
 */
#include "features/automation/services/cell_runs.h"

#include "base/error/error_text.h"
#include "features/automation/services/pip_command.h"
#include "features/automation/services/python_session.h"
#include "features/automation/services/virtual_environment_manager.h"

namespace hl {

QCoro::Task<CellOutcome> runCodeCell(PythonSession &session, QString code)
{
    CellOutcome outcome;
    try {
        const PythonResult result = co_await session.execute(code);
        // An error raised by the cell's own code comes back in the result, not as an exception,
        // and wins over any output.
        if (!result.error.isEmpty())
            outcome.error = result.error;
        else
            outcome.output =
                result.output.isEmpty() ? QStringLiteral("(실행 완료 - 출력 없음)") : result.output;
    } catch (...) {
        // Reached when the session itself fails, for example on a timeout or a child that ended
        // mid-request.
        outcome.error = errorText(std::current_exception());
    }
    co_return outcome;
}

QCoro::Task<CellOutcome> runPipCell(VirtualEnvironmentManager &manager, QString code)
{
    const PipCellRequest request = readPipCell(code);
    CellOutcome outcome;
    // A refused command stops here, before the manager is asked for anything.
    if (!request.refusal.isEmpty()) {
        outcome.error = request.refusal;
        co_return outcome;
    }
    try {
        co_await manager.installPackage(request.package);
        outcome.output = QStringLiteral("Successfully installed ") + request.package;
    } catch (...) {
        outcome.error =
            QStringLiteral("Installation error: Exception: ") + errorText(std::current_exception());
    }
    co_return outcome;
}

} // namespace hl
