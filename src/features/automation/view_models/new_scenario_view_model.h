#pragma once

#include "base/error/notice.h"
#include "base/state/provider.h"
#include "features/automation/models/execution_order.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace hl {

class ProviderContainer;
class PythonSession;
struct PythonResult;
class VirtualEnvironmentManager;
struct ScriptNode;

// The scenario the automation page held when it was left, for the page's return: its scripts with
// their cells and edges, their places and the loaded template's sharing. Nothing while none was built.
struct KeptScenario
{
    std::shared_ptr<ScriptNode> root;
    QHash<QString, QPointF> positions;
    std::optional<QString> loadedTemplateShareLevel;
};

// The scenario the user builds on the automation page: a hidden root whose children are the scripts,
// their edges (never closing a cycle), their places on the canvas, the connection mode, and the page's
// global Python session. The run and the templates work on it through `orderedNodes()`,
// `nodesAsMap()`, `nodesForTemplate()`, `loadTemplateNodes()` and the global session.
class NewScenarioViewModel : public QObject
{
    Q_OBJECT
public:
    // Takes up the scenario the page held when it was last left, if the same user is signed in.
    explicit NewScenarioViewModel(ProviderContainer &providers, QObject *parent = nullptr);
    // Keeps the scenario for the page's return, ends the global session and then, once its child has
    // exited, removes the shared environment.
    ~NewScenarioViewModel() override;

    const ScriptNode &rootNode() const { return *m_rootNode; }
    // The root and every node under it, depth first, each node before its children.
    ScriptNodes allNodes() const;
    QHash<QString, std::shared_ptr<ScriptNode>> nodesAsMap() const;
    // The scripts, in the order a run takes them.
    ScriptNodes orderedNodes() const;
    std::optional<QString> signedInUserId() const;

    // Top-left corners of the nodes' icons on the canvas.
    const QHash<QString, QPointF> &nodePositions() const { return m_nodePositions; }
    // The canvas area new nodes are placed in; nodes without a place get one now and whenever they come.
    void setCanvasArea(QSizeF area);
    // The part of the canvas the page shows, in canvas units: stored scripts the user adds are placed
    // in it.
    void setVisibleArea(const QRectF &area) { m_visibleArea = area; }
    // Moves a node by `delta`, in canvas units.
    void moveNode(const QString &id, QPointF delta);

    // A script saved in the editor: a new node under the root, or `editingNode` taking its name and
    // cells.
    void saveCustomScript(const std::shared_ptr<ScriptNode> &editingNode, const QString &name,
                          const QStringList &cellCodes);
    // A stored script the user picked, placed in view; `selectedNode` is where the user asked for it
    // (only logged).
    void addServerScript(const std::shared_ptr<ScriptNode> &node);
    void setSelectedNode(const std::shared_ptr<ScriptNode> &node) { m_selectedNode = node; }
    // Takes the node out of the scenario with its place and every edge to or from it.
    void removeNode(const std::shared_ptr<ScriptNode> &node);

    bool isConnectionMode() const { return m_isConnectionMode; }
    const std::shared_ptr<ScriptNode> &connectionSource() const { return m_connectionSource; }
    void toggleConnectionMode();
    // In connection mode: the first tap picks the source, a tap on another node tries the edge.
    void onNodeTap(const std::shared_ptr<ScriptNode> &node);
    bool wouldCreateCycle(const ScriptNode &source, const ScriptNode &target) const;
    // Refuses (with a message) an edge that would close a cycle.
    bool createConnection(const std::shared_ptr<ScriptNode> &source,
                          const std::shared_ptr<ScriptNode> &target);
    // Only while both nodes are in the scenario.
    void removeConnection(const QString &sourceId, const QString &targetId);

    // Templates: a scenario loaded from a "view_only" template may not be saved as one.
    bool canSaveTemplate() const;
    const std::optional<QString> &loadedTemplateShareLevel() const { return m_loadedTemplateShareLevel; }
    // Every script, each carrying its place on the canvas.
    ScriptNodes nodesForTemplate() const;
    // Replaces the scenario by `nodes`; `shareLevel` is the loaded template's, when it came with one.
    void loadTemplateNodes(const ScriptNodes &nodes, std::optional<QString> shareLevel = std::nullopt);
    void performClearScenario();

    // The interpreter found on PATH, or the one the user set; none when there is neither.
    std::optional<QString> autoDetectPythonPath() const;
    void setPythonPath(const QString &path);
    // Prepares the shared environment (failures are logged; the page stays usable).
    QCoro::Task<void> prepareEnvironment();
    QCoro::Task<bool> isPythonInstalled();

    // The page's one session, shared with the run and the variables overlay.
    PythonSession &globalSession() const { return *m_session; }
    bool isGlobalSessionActive() const;
    qint64 globalSessionProcessId() const;
    QCoro::Task<PythonResult> executePythonCodeInGlobalSession(QString code);
    QCoro::Task<void> restartGlobalPythonSession();

Q_SIGNALS:
    // Nodes came or went, or an edge or a name changed.
    void nodesChanged();
    void positionsChanged();
    void connectionModeChanged();
    void templateStateChanged();
    void scenarioCleared();
    void globalSessionActiveChanged(bool active);
    void globalSessionRestarted();
    void messageRequested(const hl::Notice &notice);

private:
    // Where a node added under the root goes: on the rings around the canvas area's middle, or at a
    // free place in the visible part (rings around its middle) while the page shows one.
    enum class Placement { OnRings, InView };
    void addUnderRoot(const std::shared_ptr<ScriptNode> &node, Placement placement);
    QString freeId(const QString &id) const;
    void placeNodesWithoutPosition();

    ProviderContainer &m_providers;
    std::shared_ptr<KeptScenario> m_kept;
    std::shared_ptr<VirtualEnvironmentManager> m_manager;
    std::shared_ptr<PythonSession> m_session;
    std::shared_ptr<ScriptNode> m_rootNode;
    QHash<QString, QPointF> m_nodePositions;
    QSizeF m_canvasArea;
    QRectF m_visibleArea;
    std::shared_ptr<ScriptNode> m_selectedNode;
    bool m_isConnectionMode = false;
    std::shared_ptr<ScriptNode> m_connectionSource;
    std::optional<QString> m_loadedTemplateShareLevel;
};

// The signed-in user's kept scenario, for the session: another user starts with none.
extern const Provider<std::shared_ptr<KeptScenario>> keptScenarioProvider;

} // namespace hl
