/*
 * Holds two Python programs as text, each built on first use and handed out by reference. The
 * bootstrap loop runs requests with exec in one dictionary, so a variable set by one is there for
 * the next. The reset code, sent as such a request, sees that same dictionary as its globals().
 */
#include "features/automation/services/python_scripts.h"

namespace hl {

const QString &pythonBootstrapScript()
{
    // For "EXEC_BASE64:7:cHJpbnQoMSk=", which carries print(1), the loop answers EXEC_START:7,
    // EXEC_OUTPUT:7:MQo= and EXEC_END:7. While the code runs, sys.stdout is a temporary file,
    // which keeps its prints apart from the protocol lines; the real stream is back before the
    // result is sent. Blank output gives an empty payload, and end of input ends the loop.
    static const QString script = QStringLiteral(R"PY(import base64
import os
import sys
import tempfile

session_globals = {"__name__": "__main__"}
print("PYTHON_READY", flush=True)
while True:
    line = sys.stdin.readline()
    if not line:
        break
    try:
        line = line.rstrip("\r\n")
        if not line.startswith("EXEC_BASE64:"):
            continue
        _, request_id, payload = line.split(":", 2)
        code = base64.b64decode(payload, validate=True).decode("utf-8")
        print("EXEC_START:" + request_id, flush=True)
        handle, path = tempfile.mkstemp(suffix=".out")
        os.close(handle)
        saved_stdout = sys.stdout
        try:
            with open(path, "w", encoding="utf-8") as captured:
                sys.stdout = captured
                try:
                    exec(code, session_globals)
                finally:
                    sys.stdout = saved_stdout
            with open(path, encoding="utf-8") as captured:
                text = captured.read()
            if text.strip():
                encoded = base64.b64encode(text.encode("utf-8")).decode("ascii")
                print("EXEC_OUTPUT:" + request_id + ":" + encoded, flush=True)
            else:
                print("EXEC_OUTPUT:" + request_id + ":", flush=True)
        except Exception as error:
            sys.stdout = saved_stdout
            message = "Error: " + str(error)
            encoded = base64.b64encode(message.encode("utf-8")).decode("ascii")
            print("EXEC_ERROR:" + request_id + ":" + encoded, flush=True)
        finally:
            try:
                os.remove(path)
            except OSError:
                pass
        print("EXEC_END:" + request_id, flush=True)
    except Exception as error:
        print("SYSTEM_ERROR:" + str(error), flush=True)
)PY");
    return script;
}

const QString &pythonResetScript()
{
    // list(globals()) copies the names first, because deleting from a dictionary while iterating
    // over it raises an error. The script's own names begin with "_", so the loop spares them.
    // Imports go too: of `import math; x = 1; _y = 2` only _y stays.
    static const QString script = QStringLiteral(R"PY(import builtins as _reset_builtins
_reset_keep = set(dir(_reset_builtins)) | {"__name__", "__doc__", "__package__", "__loader__", "__spec__",
                                           "__annotations__", "__cached__", "__file__"}
for _reset_name in [name for name in list(globals()) if name not in _reset_keep and not name.startswith("_")]:
    del globals()[_reset_name]
del _reset_builtins, _reset_keep
print("Python session restarted. All user variables cleared.")
)PY");
    return script;
}

} // namespace hl
