#include "functions/function_settings.h"

#include "base/log/console.h"

#include <QFile>
#include <QRegularExpression>

namespace hl::localbackend {

// Reads only what it needs of the TOML file: table headers and `verify_jwt` in function tables.
// The file is checked against the CLI's schema by its own test; here a line not understood keeps the
// check on.
FunctionSettings FunctionSettings::read(const QString &configPath)
{
    FunctionSettings settings;
    QFile file(configPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        printLine(configPath + u" cannot be read: every function keeps the token check");
        return settings;
    }
    static const QRegularExpression header(QStringLiteral(R"re(^\[\s*([^\[\]]+?)\s*\]\s*(#.*)?$)re"));
    static const QRegularExpression functionTable(
        QStringLiteral(R"re(^functions\.(?:"([A-Za-z0-9_-]+)"|([A-Za-z0-9_-]+))$)re"));
    static const QRegularExpression verifyJwt(QStringLiteral(R"re(^verify_jwt\s*=\s*(\S+?)\s*(#.*)?$)re"));
    QString function;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (const QRegularExpressionMatch table = header.match(line); table.hasMatch()) {
            const QRegularExpressionMatch name = functionTable.match(table.captured(1));
            function = name.hasMatch() ? name.captured(1) + name.captured(2) : QString();
            continue;
        }
        const QRegularExpressionMatch setting = verifyJwt.match(line);
        if (function.isEmpty() || !setting.hasMatch())
            continue;
        if (setting.captured(1) == u"false")
            settings.m_unchecked.insert(function);
        else if (setting.captured(1) == u"true")
            settings.m_unchecked.remove(function);
        else
            printWarning(configPath + u": verify_jwt of " + function +
                         u" is neither true nor false; the token check stays on");
    }
    return settings;
}

} // namespace hl::localbackend
