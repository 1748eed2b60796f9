#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace hl {

// One request of the model to the cell editor, written as a fenced JSON block at the end of an answer.
struct AssistantAction
{
    enum class Kind { CreateCell, ExecuteCell, FixCell, ExecuteCode, ReadCell };

    Kind kind = Kind::CreateCell;
    int cellIndex = 0;
    QString code;
    std::optional<QString> description;

    // The object text of every ```json block of the answer, in order.
    static QStringList blocksOf(const QString &answer);
    // Mends what models commonly get wrong: triple-quoted strings, raw line breaks, lone backslashes.
    static QString repairJson(const QString &block);
    // The keys a lenient reading finds in a block that is not valid JSON; empty when it finds nothing.
    static QJsonObject _parseJsonAlternatively(const QString &block);
    // The block as a map: the repaired JSON, else the lenient reading of the block as written.
    static QJsonObject decode(const QString &block);
    // The action a map asks for; none for an unknown or missing "action". Throws AppException when a
    // key the action needs is missing or of the wrong type.
    static std::optional<AssistantAction> fromMap(const QJsonObject &map);
};

} // namespace hl
