#include "skip_log.h"

#include <QFile>

namespace hl::test {

namespace {

// The options that choose the format of QTest's default logger on standard output.
const QStringList &formatOptions()
{
    static const QStringList formats{
        QStringLiteral("-txt"),      QStringLiteral("-csv"),      QStringLiteral("-xml"),
        QStringLiteral("-lightxml"), QStringLiteral("-junitxml"), QStringLiteral("-xunitxml"),
        QStringLiteral("-teamcity"), QStringLiteral("-tap"),
    };
    return formats;
}

} // namespace

SkipLog::SkipLog(const QStringList &options)
{
    // Another "-o" replaces QTest's default logger on standard output, so that one is asked for
    // explicitly unless the command line already names its own loggers.
    if (options.contains(QLatin1String("-o"))) {
        m_options = options;
        return;
    }
    QString format = QStringLiteral("txt");
    for (const QString &option : options) {
        if (formatOptions().contains(option))
            format = option.mid(1);
        else
            m_options << option;
    }
    m_options << QStringLiteral("-o") << QStringLiteral("-,") + format;
}

QStringList SkipLog::optionsFor(const QString &testClass) const
{
    return m_options + QStringList{QStringLiteral("-o"), pathFor(testClass) + QStringLiteral(",txt")};
}

QStringList SkipLog::skipsOf(const QString &testClass) const
{
    QFile log(pathFor(testClass));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QStringList skips;
    while (!log.atEnd()) {
        const QString line = QString::fromUtf8(log.readLine()).trimmed();
        if (line.startsWith(QLatin1String("SKIP ")))
            skips << line;
    }
    return skips;
}

QString SkipLog::pathFor(const QString &testClass) const
{
    return m_dir.filePath(testClass + QStringLiteral(".txt"));
}

} // namespace hl::test
