#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace hl::test {

// QTest's exit code counts a skipped function as neither passed nor failed, so a test that skips
// every time would look green. The shared main runs each class with one more logger, plain text into
// a temporary file, and reads the skips back from it.
class SkipLog
{
public:
    // `options`: the QTest options of the command line, whose loggers are kept as they are.
    explicit SkipLog(const QStringList &options);

    // The options to run `testClass` with: the command line's, and the log.
    QStringList optionsFor(const QString &testClass) const;
    // The "SKIP   : Class::function(tag) reason" lines of `testClass`'s run.
    QStringList skipsOf(const QString &testClass) const;

private:
    QString pathFor(const QString &testClass) const;

    QTemporaryDir m_dir;
    QStringList m_options;
};

} // namespace hl::test
