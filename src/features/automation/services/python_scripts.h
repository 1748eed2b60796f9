#pragma once

#include <QString>

namespace hl {

// What every session's interpreter runs (python -u -c): announces "PYTHON_READY", then serves one
// "EXEC_BASE64:<id>:<code>" line after another in one dictionary of globals, answering with
// "EXEC_START:<id>", one "EXEC_OUTPUT:<id>:<base64>" or "EXEC_ERROR:<id>:<base64>", and "EXEC_END:<id>".
// The code's printed output is captured as UTF-8 whatever the locale.
const QString &pythonBootstrapScript();

// Deletes every global a user made (not builtins, not the module's own dunder names, nothing
// beginning with "_") and says so.
const QString &pythonResetScript();

} // namespace hl
