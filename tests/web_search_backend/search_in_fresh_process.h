#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace hl::test {

struct BackendLogin
{
    QString email;
    QString password;
};

// What a search in a child process gave: its exit code (0 when the search succeeded, -1 when it
// crashed or hung), the URLs of the results in order, and every other line it printed.
struct ChildSearch
{
    int exitCode = -1;
    QStringList resultUrls;
    QStringList consoleLines;
};

// Runs one web search in a fresh process of this test binary, whose backend client is signed in to
// the local backend as `login`. The search client is made once per process, so only a fresh process
// shows where it takes its proxy from. The child's environment is this one's with `overrides` on top.
ChildSearch searchInFreshProcess(const BackendLogin &login, const QString &query,
                                 const QProcessEnvironment &overrides);

} // namespace hl::test
