/*
 * Runs the scenario page: a tree of script nodes under one root, the edges between them, their
 * places on the canvas and one Python session shared by the page. Nodes own their children, while
 * edges and places refer to nodes by id, so ids must be unique and a removed node must be cleared
 * from both. Changes are made first and signalled afterwards, so that listeners read the finished
 * state. The constructor takes the scenario over from KeptScenario and the destructor puts it
 * back, which carries it from one page to the next; the session and its environment end with the
 * page.
 */
#include "features/automation/view_models/new_scenario_view_model.h"

#include "base/async/spawn.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/automation/models/node_placement.h"
#include "features/automation/models/script_access.h"
#include "features/automation/models/script_node.h"
#include "features/automation/services/python_session.h"
#include "features/automation/services/virtual_environment_manager.h"

#include <QPointer>
#include <QSet>
#include <QStandardPaths>

#include <exception>
#include <functional>

namespace hl {

namespace {

// A state without a value and a value without a user both give nullopt. Reducing the state to the
// id lets keptScenarioProvider watch just that part of it.
std::optional<QString> signedInIdOf(const AsyncValue<std::optional<backend::User>> &auth)
{
    if (!auth.hasValue() || !auth.value())
        return std::nullopt;
    return auth.value()->id();
}

std::shared_ptr<ScriptNode> newRoot()
{
    return std::make_shared<ScriptNode>(QStringLiteral("root"), QStringLiteral("Root"));
}

// A node comes before its children, so a walk from the root has the root first; nodesForTemplate
// relies on this.
void collectDepthFirst(const std::shared_ptr<ScriptNode> &node, ScriptNodes &into)
{
    into.append(node);
    for (const auto &child : node->children)
        collectDepthFirst(child, into);
}

QString offsetText(QPointF offset)
{
    return QStringLiteral("(%1, %2)").arg(offset.x()).arg(offset.y());
}

// Outlives the page: the child of the session must have exited before the environment it runs from
// is removed.
QCoro::Task<void> closeSessionThenCleanUp(std::shared_ptr<PythonSession> session,
                                          std::shared_ptr<VirtualEnvironmentManager> manager)
{
    try {
        co_await session->close();
    } catch (...) {
        // The page is going; the environment is cleaned up below all the same.
        printWarning(QStringLiteral("Error closing global Python session: ") +
                     errorText(std::current_exception()));
    }
    co_await manager->cleanup();
}

} // namespace

// A kept root is taken over as the same object, not copied, so the nodes keep their identity,
// edges and contents. Only when nothing was kept does the page begin with a bare root.
NewScenarioViewModel::NewScenarioViewModel(ProviderContainer &providers, QObject *parent)
    : QObject(parent)
    , m_providers(providers)
    , m_kept(providers.read(keptScenarioProvider))
    , m_manager(providers.read(virtualEnvironmentManagerProvider))
    , m_session(std::make_shared<PythonSession>(*m_manager, PythonSessionKind::Global))
    , m_rootNode(m_kept->root ? m_kept->root : newRoot())
    , m_nodePositions(m_kept->positions)
    , m_loadedTemplateShareLevel(m_kept->loadedTemplateShareLevel)
{
    connect(m_session.get(), &PythonSession::activeChanged, this,
            &NewScenarioViewModel::globalSessionActiveChanged);
}

NewScenarioViewModel::~NewScenarioViewModel()
{
    // Leaving the page for another one must not throw the user's scripts away.
    m_kept->root = m_rootNode;
    m_kept->positions = m_nodePositions;
    m_kept->loadedTemplateShareLevel = m_loadedTemplateShareLevel;
    // Cut before the closing starts: the session outlives this object and must not report its end
    // through it.
    m_session->disconnect(this);
    // Both shared_ptrs are copied into the task, which keeps session and manager alive after the
    // members are gone.
    spawn(closeSessionThenCleanUp(m_session, m_manager),
          QStringLiteral("Error cleaning up virtual environment: "));
}

ScriptNodes NewScenarioViewModel::allNodes() const
{
    ScriptNodes nodes;
    collectDepthFirst(m_rootNode, nodes);
    return nodes;
}

// If an id occurs twice, the node met later in the walk replaces the earlier one.
QHash<QString, std::shared_ptr<ScriptNode>> NewScenarioViewModel::nodesAsMap() const
{
    QHash<QString, std::shared_ptr<ScriptNode>> map;
    for (const auto &node : allNodes())
        map.insert(node->id, node);
    return map;
}

ScriptNodes NewScenarioViewModel::orderedNodes() const
{
    return getExecutionOrderedScripts(*m_rootNode);
}

std::optional<QString> NewScenarioViewModel::signedInUserId() const
{
    const AsyncValue<std::optional<backend::User>> auth = m_providers.read(authStateProvider);
    if (!auth.hasValue() || !auth.value())
        return std::nullopt;
    return auth.value()->id();
}

// A new size moves no node that already has a place; it only gives one to nodes still waiting for
// it.
void NewScenarioViewModel::setCanvasArea(QSizeF area)
{
    if (area == m_canvasArea)
        return;
    m_canvasArea = area;
    placeNodesWithoutPosition();
}

// Nodes added before the canvas has a size stay without a place until setCanvasArea calls this
// again. The root is left out and never gets a place here.
void NewScenarioViewModel::placeNodesWithoutPosition()
{
    if (m_canvasArea.isEmpty())
        return;
    const QPointF centre(m_canvasArea.width() / 2, m_canvasArea.height() / 2);
    bool placed = false;
    for (const auto &node : allNodes()) {
        if (node == m_rootNode || m_nodePositions.contains(node->id))
            continue;
        // The positions are read afresh for each node, so one placed earlier in this loop counts
        // as occupied for the next. On an 800 by 600 canvas the search is given the centre (400,
        // 300).
        const QPointF position = findFreePosition(m_canvasArea, centre, m_nodePositions.values());
        m_nodePositions.insert(node->id, position);
        printLine(QStringLiteral("새 노드 ") + node->name + QStringLiteral(" 위치: ") + offsetText(position));
        placed = true;
    }
    if (placed)
        Q_EMIT positionsChanged();
}

// The delta adds to the present place: (100, 50) moved by (5, -10) becomes (105, 40). An id
// without a place is ignored.
void NewScenarioViewModel::moveNode(const QString &id, QPointF delta)
{
    const auto position = m_nodePositions.find(id);
    if (position == m_nodePositions.end())
        return;
    *position += delta;
    Q_EMIT positionsChanged();
}

// Counts up from 2 until an id is free: with "a" and "a_2" taken, "a" becomes "a_3".
QString NewScenarioViewModel::freeId(const QString &id) const
{
    const QHash<QString, std::shared_ptr<ScriptNode>> taken = nodesAsMap();
    if (!taken.contains(id))
        return id;
    // The same stored script added twice, or two scripts saved in one millisecond: edges and places
    // are kept by id, so each node needs its own.
    for (int suffix = 2;; ++suffix) {
        const QString candidate = id + u'_' + QString::number(suffix);
        if (!taken.contains(candidate))
            return candidate;
    }
}

void NewScenarioViewModel::addUnderRoot(const std::shared_ptr<ScriptNode> &node, Placement placement)
{
    // Must come before the node joins the tree, or freeId would find the node's own id taken and
    // rename it needlessly.
    node->id = freeId(node->id);
    node->parent = m_rootNode;
    m_rootNode->children.append(node);
    // Where the user is looking, not where the canvas's middle happens to be after a pan or a zoom.
    if (placement == Placement::InView && !m_visibleArea.isEmpty()) {
        const QPointF position = findFreePositionInView(m_visibleArea, m_nodePositions.values());
        m_nodePositions.insert(node->id, position);
        printLine(QStringLiteral("새 노드 ") + node->name + QStringLiteral(" 위치: ") + offsetText(position));
        Q_EMIT positionsChanged();
    }
    // Places the node if the branch above did not, either because it was asked onto the rings or
    // because the visible area is still empty. A node placed above is skipped.
    placeNodesWithoutPosition();
    Q_EMIT nodesChanged();
}

void NewScenarioViewModel::saveCustomScript(const std::shared_ptr<ScriptNode> &editingNode,
                                            const QString &name, const QStringList &cellCodes)
{
    // An edited node is changed in place and so keeps its id, edges and position; only a new one
    // goes through addUnderRoot.
    if (editingNode) {
        editingNode->name = name;
        editingNode->customScriptCells = cellCodes;
        Q_EMIT nodesChanged();
        return;
    }
    const std::shared_ptr<ScriptNode> node = ScriptNode::customScript(signedInUserId());
    node->name = name;
    node->customScriptCells = cellCodes;
    addUnderRoot(node, Placement::OnRings);
}

void NewScenarioViewModel::addServerScript(const std::shared_ptr<ScriptNode> &node)
{
    printLine(QStringLiteral("_addServerScriptToScenario called"));
    printLine(QStringLiteral("_selectedNode: ") +
              (m_selectedNode ? m_selectedNode->name : QStringLiteral("null")));
    printLine(QStringLiteral("serverScript: ") + node->name);
    // This may change the id of the node passed in, when its id is already in use in the scenario.
    addUnderRoot(node, Placement::InView);
    Q_EMIT messageRequested(
        Notice::info(QStringLiteral("Added \"") + node->name + QStringLiteral("\" to scenario")));
}

void NewScenarioViewModel::removeNode(const std::shared_ptr<ScriptNode> &node)
{
    const std::shared_ptr<ScriptNode> parent = node->parent.lock();
    // A node without a living parent, or one its parent no longer lists, is left alone and nothing
    // is signalled.
    if (!parent || !parent->children.removeOne(node))
        return;
    node->parent.reset();
    // No edge may point at a node that is gone: it would be drawn to nowhere and could not be deleted.
    for (const auto &other : allNodes()) {
        other->connections.removeAll(node->id);
        other->previousConnections.removeAll(node->id);
    }
    // The place is freed too, so later searches for a free position can use it again.
    m_nodePositions.remove(node->id);
    if (m_connectionSource == node)
        m_connectionSource.reset();
    if (m_selectedNode == node)
        m_selectedNode.reset();
    Q_EMIT nodesChanged();
    Q_EMIT positionsChanged();
}

void NewScenarioViewModel::toggleConnectionMode()
{
    m_isConnectionMode = !m_isConnectionMode;
    // Switching either way drops a half-made connection, so a source picked earlier cannot pair
    // with a tap made after the mode is turned on again.
    m_connectionSource.reset();
    Q_EMIT connectionModeChanged();
}

// The first tap picks the source and the second the target. Tapping the source again changes
// nothing: it stays picked and waits for another node.
void NewScenarioViewModel::onNodeTap(const std::shared_ptr<ScriptNode> &node)
{
    if (!m_isConnectionMode)
        return;
    if (!m_connectionSource) {
        m_connectionSource = node;
        Q_EMIT connectionModeChanged();
        return;
    }
    if (m_connectionSource->id == node->id)
        return;
    // Held locally because the member is cleared before the attempt. A refused connection
    // therefore also ends the pair, and the next tap picks a new source.
    const std::shared_ptr<ScriptNode> source = m_connectionSource;
    m_connectionSource.reset();
    createConnection(source, node);
    Q_EMIT connectionModeChanged();
}

// Searches from the target along the edges for the source; if it is reached, the new edge would
// close a loop. With a to b and b to c, adding c to a walks a, b, c and is refused, while adding a
// to c starts at c, finds no edges and is allowed.
bool NewScenarioViewModel::wouldCreateCycle(const ScriptNode &source, const ScriptNode &target) const
{
    const QHash<QString, std::shared_ptr<ScriptNode>> nodes = nodesAsMap();
    QSet<QString> onPath;
    // Ids already searched without reaching the source need no second visit.
    QSet<QString> cleared;
    std::function<bool(const QString &)> reachesSource = [&](const QString &id) {
        // Meeting an id that is still on the current path means a loop already lies ahead.
        // Answering true there also keeps the recursion from running forever.
        if (onPath.contains(id) || id == source.id)
            return true;
        if (cleared.contains(id))
            return false;
        onPath.insert(id);
        // An edge to an id that no node has is a dead end, not an error.
        if (const auto node = nodes.value(id)) {
            for (const QString &next : node->connections) {
                if (reachesSource(next))
                    return true;
            }
        }
        // Taken off the path once its edges are done, so a node reached by two separate branches
        // is not mistaken for a loop.
        onPath.remove(id);
        cleared.insert(id);
        return false;
    };
    return reachesSource(target.id);
}

bool NewScenarioViewModel::createConnection(const std::shared_ptr<ScriptNode> &source,
                                            const std::shared_ptr<ScriptNode> &target)
{
    // A node connected to itself is refused here too, since the search starts at the source's own
    // id.
    if (wouldCreateCycle(*source, *target)) {
        Q_EMIT messageRequested(
            Notice::failure(QStringLiteral("Cannot create connection: would create a cycle")));
        return false;
    }
    // An edge is stored at both ends, forwards in the source and backwards in the target. The two
    // must change together; removeConnection undoes both.
    source->addConnection(target->id);
    target->addPreviousConnection(source->id);
    Q_EMIT nodesChanged();
    return true;
}

void NewScenarioViewModel::removeConnection(const QString &sourceId, const QString &targetId)
{
    const QHash<QString, std::shared_ptr<ScriptNode>> nodes = nodesAsMap();
    const std::shared_ptr<ScriptNode> source = nodes.value(sourceId);
    const std::shared_ptr<ScriptNode> target = nodes.value(targetId);
    if (!source || !target)
        return;
    source->removeConnection(targetId);
    target->removePreviousConnection(sourceId);
    Q_EMIT nodesChanged();
}

bool NewScenarioViewModel::canSaveTemplate() const
{
    // Without a loaded level the optional is empty and compares unequal, so a scenario made from
    // scratch can be saved.
    return m_loadedTemplateShareLevel != ScriptAccess::viewOnlyLevel;
}

ScriptNodes NewScenarioViewModel::nodesForTemplate() const
{
    ScriptNodes nodes = allNodes();
    // Drops the root, which allNodes puts first and which is there even in an empty scenario.
    nodes.removeFirst();
    for (const auto &node : nodes) {
        const auto position = m_nodePositions.constFind(node->id);
        // Writes into the live nodes, as the list holds pointers to them and not copies. A node
        // without a place on the canvas keeps the position it had.
        if (position != m_nodePositions.constEnd())
            node->position = *position;
    }
    return nodes;
}

void NewScenarioViewModel::loadTemplateNodes(const ScriptNodes &nodes, std::optional<QString> shareLevel)
{
    // Without a share level the one from an earlier template stays in force.
    if (shareLevel)
        m_loadedTemplateShareLevel = std::move(shareLevel);
    // Others may still hold the old nodes; with the parent cleared, removeNode does nothing for
    // them.
    for (const auto &child : m_rootNode->children)
        child->parent.reset();
    m_rootNode->children.clear();
    m_nodePositions.clear();
    m_connectionSource.reset();
    for (const auto &node : nodes) {
        if (node->position)
            m_nodePositions.insert(node->id, *node->position);
        // Every node of the list hangs directly under the root. Its edges travel inside the node
        // as ids.
        node->parent = m_rootNode;
        m_rootNode->children.append(node);
    }
    // Runs after the loop, so that all saved positions are known before free ones are sought for
    // the remaining nodes.
    placeNodesWithoutPosition();
    Q_EMIT templateStateChanged();
    Q_EMIT nodesChanged();
    Q_EMIT positionsChanged();
    Q_EMIT messageRequested(Notice::success(QStringLiteral("템플릿이 로드되었습니다. ") +
                                            QString::number(nodes.size()) + QStringLiteral("개 노드")));
}

void NewScenarioViewModel::performClearScenario()
{
    // A fresh root replaces the old tree, so whoever still holds the old root keeps it unchanged.
    // All of the state is reset before the first signal goes out.
    m_rootNode = newRoot();
    m_nodePositions.clear();
    m_loadedTemplateShareLevel.reset();
    m_selectedNode.reset();
    m_connectionSource.reset();
    Q_EMIT scenarioCleared();
    Q_EMIT templateStateChanged();
    Q_EMIT nodesChanged();
    Q_EMIT positionsChanged();
    Q_EMIT messageRequested(Notice::success(QStringLiteral("Scenario cleared successfully")));
}

std::optional<QString> NewScenarioViewModel::autoDetectPythonPath() const
{
    QString path = m_manager->systemPythonPath();
    // findExecutable looks a bare command name up in PATH and checks an absolute path directly.
    // The path is returned as the manager gave it, not as resolved here.
    if (!QStandardPaths::findExecutable(path).isEmpty()) {
        printLine(QStringLiteral("Detected Python path: ") + path);
        return path;
    }
    printWarning(QStringLiteral("Error detecting Python path: ") + path + QStringLiteral(" not found"));
    return std::nullopt;
}

void NewScenarioViewModel::setPythonPath(const QString &path)
{
    // A blank entry leaves the manager's present path in place.
    if (!path.trimmed().isEmpty())
        m_manager->setUserPythonPath(path);
}

QCoro::Task<void> NewScenarioViewModel::prepareEnvironment()
{
    // The manager prints why it failed; the page stays usable and a later caller tries again.
    try {
        co_await m_manager->getVirtualEnvironment();
    } catch (...) {
    }
}

QCoro::Task<bool> NewScenarioViewModel::isPythonInstalled()
{
    return m_manager->isPythonInstalled();
}

QCoro::Task<PythonResult> NewScenarioViewModel::executePythonCodeInGlobalSession(QString code)
{
    // Hands on the session's own task; nothing of this object is used once the call has returned.
    return m_session->execute(std::move(code));
}

bool NewScenarioViewModel::isGlobalSessionActive() const
{
    return m_session->isActive();
}

qint64 NewScenarioViewModel::globalSessionProcessId() const
{
    return m_session->processId();
}

QCoro::Task<void> NewScenarioViewModel::restartGlobalPythonSession()
{
    // The page may be closed during the restart. This copy keeps the session alive until then, and
    // the QPointer tells afterwards whether the page still exists.
    const std::shared_ptr<PythonSession> session = m_session;
    const QPointer<NewScenarioViewModel> self(this);
    std::optional<QString> failure;
    try {
        co_await session->restart();
    } catch (const std::exception &) {
        failure = errorText(std::current_exception());
    }
    // From here on members may be touched only if the page is still there; a result for a closed
    // page is dropped.
    if (!self)
        co_return;
    if (failure) {
        Q_EMIT self->messageRequested(
            Notice::failure(QStringLiteral("Error restarting Python session: ") + *failure));
        co_return;
    }
    Q_EMIT self->globalSessionRestarted();
    Q_EMIT self->messageRequested(
        Notice::success(QStringLiteral("Python session restarted. All variables cleared.")));
}

const Provider<std::shared_ptr<KeptScenario>> keptScenarioProvider{[](Ref &ref) {
    // Rebuilt empty whenever another user signs in.
    ref.watch(select(authStateProvider, signedInIdOf));
    // A page holds on to the instance it read when it opened. If the user changes meanwhile, its
    // destructor writes into that old instance and not into the new user's scenario.
    return std::make_shared<KeptScenario>();
}};

} // namespace hl

#include "moc_new_scenario_view_model.cpp"
