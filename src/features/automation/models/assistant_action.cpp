/*
 * Turns the text of a model's answer into typed editor actions. The steps build on each other:
 * blocksOf cuts the fenced objects out of the answer, decode makes a JSON map of one block, and
 * fromMap checks that map and fills an AssistantAction. decode tries strict parsing of the
 * repaired text first and falls back to picking single keys out with regular expressions. Bad
 * input therefore ends in one of two ways: no action when the name is not recognised, or an
 * AppException when a needed key is unusable.
 */
#include "features/automation/models/assistant_action.h"

#include "base/error/app_exception.h"
#include "base/log/console.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>

namespace hl {

namespace {

// A missing key reads as an undefined value and throws like a wrong type does. An empty string is
// accepted.
QString requiredString(const QJsonObject &map, const QString &key)
{
    const QJsonValue value = map.value(key);
    if (!value.isString())
        throw AppException(u"\"" + key + u"\" must be a string");
    return value.toString();
}

int requiredIndex(const QJsonObject &map)
{
    const QJsonValue value = map.value(u"cell_index");
    const double number = value.toDouble();
    // JSON numbers arrive as doubles, so 2 and 2.0 pass while 2.5 and the string "2" throw. The
    // 1e9 limit keeps the cast below within the range of int. Negative whole numbers pass, and
    // whether the cell exists is not checked here.
    if (!value.isDouble() || std::trunc(number) != number || std::abs(number) > 1e9)
        throw AppException(QStringLiteral("\"cell_index\" must be an integer"));
    return int(number);
}

std::optional<QString> optionalString(const QJsonObject &map, const QString &key)
{
    const QJsonValue value = map.value(key);
    // A missing key and an explicit null both mean "not given"; an empty string is kept as a
    // present value.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw AppException(u"\"" + key + u"\" must be a string");
    return value.toString();
}

} // namespace

QStringList AssistantAction::blocksOf(const QString &answer)
{
    // The lazy body ends at the first closing brace that is followed by the closing fence, with
    // only whitespace between. In {"a": {"b": 1}} the inner brace is followed by another brace, so
    // the match goes on to the outer one. A fence that is never closed yields no block.
    static const QRegularExpression block(QStringLiteral("```json\\s*(\\{[\\s\\S]*?\\})\\s*```"));
    QStringList blocks;
    for (const QRegularExpressionMatch &match : block.globalMatch(answer))
        blocks.append(match.captured(1));
    return blocks;
}

QString AssistantAction::repairJson(const QString &block)
{
    static const QRegularExpression tripleQuoted(QStringLiteral("\"\"\"([^\"]*?)\"\"\""));
    static const QRegularExpression lineBreak(QStringLiteral("\\n\\s*"));
    static const QRegularExpression loneBackslash(QStringLiteral("\\\\(?![\"\\\\/bfnrt])"));
    QString repaired = block;
    // Applies only where the text between the triple quotes has no quote of its own: """x = 1"""
    // becomes "x = 1".
    repaired.replace(tripleQuoted, QStringLiteral("\"\\1\""));
    // Runs over the whole block, so breaks between keys also turn into a space, which JSON accepts
    // there.
    repaired.replace(lineBreak, QStringLiteral(" "));
    // A backslash that begins none of the listed escapes is doubled: \d becomes \\d, which the
    // JSON parser reads back as \d.
    repaired.replace(loneBackslash, QStringLiteral("\\\\"));
    return repaired;
}

QJsonObject AssistantAction::_parseJsonAlternatively(const QString &block)
{
    static const QRegularExpression action(QStringLiteral("\"action\"\\s*:\\s*\"([^\"]*)\""));
    // The group for backslash pairs lets the value run past escaped quotes, so print(\"hi\") is
    // captured whole instead of ending at its first quote.
    static const QRegularExpression code(QStringLiteral("\"code\"\\s*:\\s*\"([^\"]*(?:\\\\.[^\"]*)*)\""),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tripleCode(QStringLiteral("\"code\"\\s*:\\s*\"\"\"(.*?)\"\"\""),
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression description(QStringLiteral("\"description\"\\s*:\\s*\"([^\"]*)\""));
    // Matches bare digits only. A negative or quoted index leaves the key out of the map, and
    // fromMap then throws if the action needs it.
    static const QRegularExpression cellIndex(QStringLiteral("\"cell_index\"\\s*:\\s*(\\d+)"));

    QJsonObject map;
    if (const QRegularExpressionMatch found = action.match(block); found.hasMatch())
        map.insert(QStringLiteral("action"), found.captured(1));
    QRegularExpressionMatch codeMatch = code.match(block);
    if (!codeMatch.hasMatch())
        codeMatch = tripleCode.match(block);
    if (codeMatch.hasMatch()) {
        QString text = codeMatch.captured(1);
        text.replace(QStringLiteral("\\\""), QStringLiteral("\""));
        text.replace(QStringLiteral("\\\\n"), QStringLiteral("\n"));
        text.replace(QStringLiteral("\\\\t"), QStringLiteral("\t"));
        text.replace(QStringLiteral("\\\\\\\\"), QStringLiteral("\\"));
        map.insert(QStringLiteral("code"), text);
    }
    if (const QRegularExpressionMatch found = description.match(block); found.hasMatch())
        map.insert(QStringLiteral("description"), found.captured(1));
    if (const QRegularExpressionMatch found = cellIndex.match(block); found.hasMatch()) {
        bool ok = false;
        const int index = found.captured(1).toInt(&ok);
        if (!ok) {
            printWarning(u"Alternative parsing also failed: cell_index out of range: " + found.captured(1));
            // Drops the keys already found as well: with 9999999999 as index the map comes back
            // empty, so fromMap sees no action name and returns none.
            return {};
        }
        map.insert(QStringLiteral("cell_index"), index);
    }
    return map;
}

QJsonObject AssistantAction::decode(const QString &block)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(repairJson(block).toUtf8(), &error);
    // Valid JSON is not enough: an array such as [1] parses without error but still goes to the
    // fallback.
    if (error.error == QJsonParseError::NoError && document.isObject())
        return document.object();
    const QString reason =
        error.error == QJsonParseError::NoError ? QStringLiteral("not a JSON object") : error.errorString();
    printWarning(u"JSON parsing failed, trying alternative parsing: " + reason);
    return _parseJsonAlternatively(block);
}

std::optional<AssistantAction> AssistantAction::fromMap(const QJsonObject &map)
{
    // A missing or non-string name becomes an empty string and ends in the last branch.
    const QString name = map.value(u"action").toString();
    // Fields a kind does not use keep their defaults, so check kind before reading them: a
    // cellIndex of 0 on a CreateCell does not point at the first cell.
    AssistantAction action;
    if (name == u"create_cell") {
        action.kind = Kind::CreateCell;
        action.code = requiredString(map, QStringLiteral("code"));
        action.description = optionalString(map, QStringLiteral("description"));
    } else if (name == u"execute_cell") {
        action.kind = Kind::ExecuteCell;
        action.cellIndex = requiredIndex(map);
    } else if (name == u"fix_cell") {
        action.kind = Kind::FixCell;
        action.cellIndex = requiredIndex(map);
        action.code = requiredString(map, QStringLiteral("code"));
        action.description = optionalString(map, QStringLiteral("description"));
    } else if (name == u"execute_code") {
        action.kind = Kind::ExecuteCode;
        action.code = requiredString(map, QStringLiteral("code"));
    } else if (name == u"read_cell") {
        action.kind = Kind::ReadCell;
        action.cellIndex = requiredIndex(map);
    } else {
        return std::nullopt;
    }
    return action;
}

} // namespace hl
