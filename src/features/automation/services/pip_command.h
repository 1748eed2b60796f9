#pragma once

#include <QString>

namespace hl {

// Whether `spec` names one package the way pip cells may: NAME or NAME==VERSION, nothing pip would
// read as an option, a URL, a path or a requirements file.
bool isAcceptedPackageSpec(const QString &spec);

// Why a pip cell with anything else is refused.
QString refusedPipCommandText();

// What a pip cell asks for: the package to install, or the text that refuses the cell.
struct PipCellRequest
{
    QString package;
    QString refusal;
};

// What pip's standard error says of a failed install, the reasons first: its "ERROR:" lines, then
// the rest (retries, warnings) as it came.
QString pipFailureText(const QString &standardError);

// Reads a pip cell: "pip install NAME" or "!pip install NAME==VERSION". Every word after "install"
// must be a package spec; only the first is installed.
PipCellRequest readPipCell(const QString &code);

} // namespace hl
