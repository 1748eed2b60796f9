#pragma once

#include "features/automation/models/script_access.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace hl {

struct CustomScriptModel;

// One script of a scenario: the code of its cells and its edges to the scripts it feeds and is fed
// by. Nodes are shared (a scenario's root holds its children, edges name nodes by id).
struct ScriptNode
{
    ScriptNode(QString id, QString name);

    QString id;
    QString name;
    std::optional<QString> description;
    // Only the root has children.
    QList<std::shared_ptr<ScriptNode>> children;
    // Only such nodes are run.
    bool isCustomScript = false;
    std::weak_ptr<ScriptNode> parent;
    QStringList customScriptCells;
    std::optional<QString> userId;
    bool isPublic = false;
    QString shareLevel = ScriptAccess::privateLevel;
    // The stored script the node was made from.
    std::optional<QString> originalScriptId;
    QStringList connections;
    QStringList previousConnections;
    std::optional<QPointF> position;
    // The user agreed to run this node's code although it is hidden from them (see
    // ScriptAccess::runsHiddenCode); whoever runs the node asks again without it.
    bool hiddenCodeAccepted = false;

    // A new script written in the editor: id "custom_" + the time in milliseconds, named "Custom Script",
    // private to `userId`, without cells.
    static std::shared_ptr<ScriptNode> customScript(const std::optional<QString> &userId);
    // A node for a stored script: id "server_script_" + the script's id, its name, description,
    // owner, sharing and the code of its cells, in order.
    static std::shared_ptr<ScriptNode> fromCustomScriptModel(const CustomScriptModel &model);

    ScriptAccess access() const;
    // The node's code is one that `userId` may not read: the preview hides it, and adding, loading or
    // running it waits for the user's say-so. A node without an owner is nobody's, so not the user's.
    bool hidesCodeFrom(const std::optional<QString> &userId) const;
    // Running the node would run code hidden from `userId` that they have not agreed to yet.
    bool awaitsConsentFrom(const std::optional<QString> &userId) const;

    // Each list holds an id at most once: adding one that is there changes nothing, removing takes the
    // one entry away.
    void addConnection(const QString &targetId);
    void addPreviousConnection(const QString &sourceId);
    void removeConnection(const QString &targetId);
    void removePreviousConnection(const QString &sourceId);
    // Whether `userId` may change the node's code: its owner, or anyone for a public "fork_edit" node
    // that has an owner. Nobody while signed out.
    bool canEdit(const std::optional<QString> &userId) const;
};

} // namespace hl
