#pragma once

#include <QString>

namespace hl {

// Prints one JSON object naming the user's variables of a session: {"name": {"value": text cut to 100
// characters, "type": type name}}. Functions, classes and instances of classes written in Python are
// left out, and so are builtins, names beginning with "_" and the modules sys, json, base64, tempfile
// and os. Its own working names live in a function, so a user's variable called `name` or `value` is
// neither overwritten nor hidden.
const QString &pythonVariablesScript();

} // namespace hl
