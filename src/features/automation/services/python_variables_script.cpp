/*
 * Supplies, as one constant string, Python source that defines a helper, runs it to print the
 * session's globals as JSON, and deletes the helper even when the run raises.
 */
#include "features/automation/services/python_variables_script.h"

namespace hl {

const QString &pythonVariablesScript()
{
    // A text of 100 characters stays whole, while one of 101 becomes its first 97 plus three dots,
    // 100 again.
    static const QString script = QStringLiteral(R"PY(def _hl_list_variables():
    import builtins
    import json
    left_out = set(dir(builtins)) | {"__name__", "__doc__", "__package__", "__loader__", "__spec__",
                                     "__annotations__", "__cached__", "__file__", "__builtins__",
                                     "sys", "json", "base64", "tempfile", "os"}
    found = {}
    for name, value in list(globals().items()):
        if name in left_out or name.startswith("_") or hasattr(value, "__module__"):
            continue
        try:
            text = str(value)
        except Exception:
            text = "<unprintable>"
        else:
            if len(text) > 100:
                text = text[:97] + "..."
        found[name] = {"value": text, "type": type(value).__name__}
    print(json.dumps(found, ensure_ascii=False))
try:
    _hl_list_variables()
finally:
    del _hl_list_variables
)PY");
    return script;
}

} // namespace hl
