/*
 * Builds a note as one flat array of insert operations, line by line and without randomness, so
 * equal arguments give equal content.
 */
#include "long_note.h"

#include <QJsonObject>

namespace hl::bench {

QJsonArray longNoteContent(const QString &topic, int lines)
{
    QJsonArray operations;
    const QJsonObject bold{{QStringLiteral("bold"), true}};
    for (int line = 0; line < lines; ++line) {
        operations.append(QJsonObject{
            {QStringLiteral("insert"),
             QStringLiteral("%1 %2: the plan for ").arg(topic).arg(line, 5, 10, QLatin1Char('0'))}});
        operations.append(QJsonObject{{QStringLiteral("insert"), QStringLiteral("next quarter")},
                                      {QStringLiteral("attributes"), bold}});
        if (line % 100 == 0) {
            operations.append(QJsonObject{{QStringLiteral("insert"), QJsonObject{{QStringLiteral("noteLink"),
                                                                                  QStringLiteral("Plan")}}}});
        }
        QJsonObject lineEnd{{QStringLiteral("insert"), QStringLiteral("\n")}};
        // The header attribute goes on the newline's operation, since in this format a line's
        // style belongs to its line end.
        if (line % 10 == 0)
            lineEnd.insert(QStringLiteral("attributes"), QJsonObject{{QStringLiteral("header"), 2}});
        operations.append(lineEnd);
    }
    return operations;
}

} // namespace hl::bench
