#pragma once

#include "document/diff/diff_run.h"

#include <QString>
#include <QStringList>

namespace hl::test {

// Runs written compactly for tables: "=same", "-removed", "+added".
document::diff::Diffs diffsOf(const QStringList &runs);
QStringList runsOf(const document::diff::Diffs &diffs);
QStringList runsOf(const document::diff::SymbolDiffs &diffs);
document::diff::SymbolDiffs symbolDiffsOf(const QStringList &runs);

} // namespace hl::test
