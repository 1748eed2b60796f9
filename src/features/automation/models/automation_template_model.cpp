/*
 * Converts automation templates between three forms: the database row, the model, and live
 * ScriptNode objects. Saving runs from nodes through fromScriptNodes into templateData and then
 * toJson; loading runs through fromJson, which takes the document unchecked, and toScriptNodes,
 * which reads its nodes. Document errors therefore surface when the nodes are built, not when the
 * row is read. Only forward links are stored, and the backward ones are derived again on loading.
 */
#include "features/automation/models/automation_template_model.h"

#include "base/error/app_exception.h"
#include "base/json/json_row.h"
#include "base/time/iso_date_time_writer.h"
#include "features/automation/models/script_node.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QVariant>

#include <map>

namespace hl {

namespace {

// Shared by nodeOf and the linking pass of toScriptNodes, so both read a node under the same
// record name.
const QString documentRecord = QStringLiteral("template node");

// Writes one node in the shape nodeOf reads back. The previous connections are not written, since
// toScriptNodes rebuilds them from "next_nodes". A node without a position is stored at 0, 0.
QJsonObject templateNodeOf(const ScriptNode &node, const QString &creatorId)
{
    const QPointF position = node.position.value_or(QPointF());
    QJsonObject object{
        {QStringLiteral("id"), node.id},
        {QStringLiteral("name"), node.name},
        {QStringLiteral("position"),
         QJsonObject{{QStringLiteral("x"), position.x()}, {QStringLiteral("y"), position.y()}}},
        {QStringLiteral("script_type"),
         node.originalScriptId ? QStringLiteral("server_script") : QStringLiteral("inline_script")},
        {QStringLiteral("permissions"), QJsonObject{{QStringLiteral("user_id"), nullableJson(node.userId)},
                                                    {QStringLiteral("is_public"), node.isPublic},
                                                    {QStringLiteral("share_level"), node.shareLevel}}},
        {QStringLiteral("next_nodes"), QJsonArray::fromStringList(node.connections)},
    };
    if (node.description)
        object.insert(QStringLiteral("description"), *node.description);
    // Present exactly when "script_type" is "server_script", as both depend on this id.
    if (node.originalScriptId)
        object.insert(QStringLiteral("original_script_id"), *node.originalScriptId);
    // Empty and hidden cells both leave the key out, so the document does not tell the two apart
    // and nodeOf gives such a node no cells.
    if (!node.customScriptCells.isEmpty() && !node.hidesCodeFrom(creatorId))
        object.insert(QStringLiteral("script_cells"), QJsonArray::fromStringList(node.customScriptCells));
    return object;
}

// Reads one axis of a position. A missing or null value counts as 0, but any other non-number
// throws: the text "12" is refused, not converted.
double coordinate(const QJsonObject &position, const QString &key)
{
    const QJsonValue value = position.value(key);
    if (value.isUndefined() || value.isNull())
        return 0.0;
    if (!value.isDouble())
        throw AppException(QStringLiteral("template node: position \"%1\" is not a number").arg(key));
    return value.toDouble();
}

// Turns a cell entry into code text without refusing it: the number 5 becomes "5", while null, a
// list or an object becomes empty text. The cell keeps its place either way.
QString textForm(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    return value.toVariant().toString();
}

// A node the document names no owner of is the template author's: they wrote the document, and the
// code they put there is theirs to show or to hide.
std::shared_ptr<ScriptNode> nodeOf(const QJsonObject &object, const QString &author)
{
    const JsonRow reader(object, documentRecord);
    auto node = std::make_shared<ScriptNode>(reader.text(u"id"), reader.text(u"name"));
    node->description = reader.optionalText(u"description");
    // Without a position the empty object makes both coordinates 0, the same place templateNodeOf
    // writes for an unplaced node.
    const QJsonObject position = reader.optionalObject(u"position").value_or(QJsonObject());
    node->position =
        QPointF(coordinate(position, QStringLiteral("x")), coordinate(position, QStringLiteral("y")));
    for (const QJsonValue &cell : reader.optionalList(u"script_cells").value_or(QJsonArray()))
        node->customScriptCells.append(textForm(cell));
    // Missing permissions read as an empty object, so each one falls to its default below: owned
    // by the author, not public, private level.
    const JsonRow permissions(reader.optionalObject(u"permissions").value_or(QJsonObject()),
                              QStringLiteral("template node permissions"));
    node->userId = permissions.optionalText(u"user_id").value_or(author);
    node->isPublic = permissions.flag(u"is_public");
    node->shareLevel = permissions.optionalText(u"share_level").value_or(ScriptAccess::privateLevel);
    node->originalScriptId = reader.optionalText(u"original_script_id");
    // Set for each loaded node; "script_type" is not consulted, and a server script is known by
    // its originalScriptId alone.
    node->isCustomScript = true;
    return node;
}

// The check has to come before the conversion, because toObject turns a non-object into an empty
// object without an error, and the reader would then complain about a missing id instead.
QJsonObject itemObject(const QJsonValue &item)
{
    if (!item.isObject())
        throw AppException(QStringLiteral("template document: a node is not an object"));
    return item.toObject();
}

} // namespace

AutomationTemplateModel AutomationTemplateModel::fromJson(const QJsonObject &row)
{
    const JsonRow reader(row, QStringLiteral("automation_templates row"));
    AutomationTemplateModel model;
    model.id = reader.id(u"id");
    model.name = reader.text(u"name");
    model.description = reader.optionalText(u"description");
    // Rows without a version or share level get the same values a newly constructed model has.
    model.templateVersion = reader.optionalText(u"template_version").value_or(QStringLiteral("1.0"));
    model.createdBy = reader.id(u"created_by");
    model.isPublic = reader.flag(u"is_public");
    model.shareLevel = reader.optionalText(u"share_level").value_or(ScriptAccess::privateLevel);
    // Required rather than defaulted: an empty document would pass for a template with no nodes,
    // with nodeCount 0 and an empty list from toScriptNodes.
    const std::optional<QJsonObject> data = reader.optionalObject(u"template_data");
    if (!data)
        throw AppException(QStringLiteral("automation_templates row: \"template_data\" is missing"));
    model.templateData = *data;
    model.likesCount = reader.count(u"likes_count");
    model.usageCount = reader.count(u"usage_count");
    model.createdAt = reader.dateTime(u"created_at");
    model.updatedAt = reader.dateTime(u"updated_at");
    model.isLikedByCurrentUser = reader.flag(u"is_liked_by_current_user");
    return model;
}

// The keys match those fromJson reads, so a written row can be read back, except that the like
// flag then returns as false. An absent description stays in the object as null.
QJsonObject AutomationTemplateModel::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("description"), nullableJson(description)},
        {QStringLiteral("template_version"), templateVersion},
        {QStringLiteral("created_by"), createdBy},
        {QStringLiteral("is_public"), isPublic},
        {QStringLiteral("share_level"), shareLevel},
        {QStringLiteral("template_data"), templateData},
        {QStringLiteral("likes_count"), likesCount},
        {QStringLiteral("usage_count"), usageCount},
        {QStringLiteral("created_at"), toIsoString(createdAt)},
        {QStringLiteral("updated_at"), toIsoString(updatedAt)},
    };
}

// Both values are taken as given; the caller works out the new count to go with the flag. The
// update time stays as it was.
AutomationTemplateModel AutomationTemplateModel::copyWith(bool liked, qint64 likes) const
{
    AutomationTemplateModel copy = *this;
    copy.isLikedByCurrentUser = liked;
    copy.likesCount = likes;
    return copy;
}

// Only ownership and the public flag decide; shareLevel plays no part here.
bool AutomationTemplateModel::canView(const std::optional<QString> &userId) const
{
    if (!userId)
        return false;
    return *userId == createdBy || isPublic;
}

// Counts raw entries without checking them, so it can exceed what toScriptNodes returns: ids A, B,
// A count as 3 but give two nodes. A missing or non-array "nodes" counts as 0.
int AutomationTemplateModel::nodeCount() const
{
    return int(templateData.value(QStringLiteral("nodes")).toArray().size());
}

// The list must hold no null pointers, as each one is dereferenced. The version written here
// belongs to the document and is separate from the model's templateVersion.
QJsonObject AutomationTemplateModel::fromScriptNodes(const QList<std::shared_ptr<ScriptNode>> &nodes,
                                                     const QString &creatorId,
                                                     const std::optional<QString> &description,
                                                     const QString &name)
{
    QJsonArray written;
    for (const std::shared_ptr<ScriptNode> &node : nodes)
        written.append(templateNodeOf(*node, creatorId));
    return QJsonObject{
        {QStringLiteral("template_version"), QStringLiteral("1.0")},
        {QStringLiteral("name"), name},
        {QStringLiteral("description"), nullableJson(description)},
        {QStringLiteral("created_by"), creatorId},
        {QStringLiteral("nodes"), written},
    };
}

// Works in two passes: the first creates all nodes, the second links them, because "next_nodes"
// may name a node that comes later in the array.
QList<std::shared_ptr<ScriptNode>> AutomationTemplateModel::toScriptNodes() const
{
    const JsonRow document(templateData, QStringLiteral("template document"));
    const QJsonArray items = document.optionalList(u"nodes").value_or(QJsonArray());

    // A repeated id replaces the earlier node but keeps its place.
    QStringList order;
    // The map sorts by id, so the document's order is kept separately in `order`. For ids A, B, A
    // that list is A, B, and A is the node of the third entry.
    std::map<QString, std::shared_ptr<ScriptNode>> byId;
    for (const QJsonValue &item : items) {
        std::shared_ptr<ScriptNode> node = nodeOf(itemObject(item), createdBy);
        if (!byId.contains(node->id))
            order.append(node->id);
        byId[node->id] = node;
    }
    // Entries with a repeated id all add their links to the one surviving node: A with next B,
    // then A with next C, ends up connected to B and C.
    for (const QJsonValue &item : items) {
        const JsonRow reader(itemObject(item), documentRecord);
        const QString id = reader.text(u"id");
        // The lookup cannot fail, since the first pass entered the id of each of these same items.
        ScriptNode &source = *byId.at(id);
        for (const QJsonValue &next : reader.optionalList(u"next_nodes").value_or(QJsonArray())) {
            if (!next.isString())
                throw AppException(QStringLiteral("template node: \"next_nodes\" holds a non-text entry"));
            const QString target = next.toString();
            if (!source.connections.contains(target))
                source.connections.append(target);
            // A target that names no node stays in the connections but gets no backward link;
            // calculateExecutionOrder skips such targets.
            const auto fed = byId.find(target);
            if (fed != byId.end() && !fed->second->previousConnections.contains(id))
                fed->second->previousConnections.append(id);
        }
    }
    QList<std::shared_ptr<ScriptNode>> nodes;
    nodes.reserve(order.size());
    for (const QString &id : order)
        nodes.append(byId.at(id));
    return nodes;
}

} // namespace hl
