/*
 * Checks what a list of script nodes becomes when it is built into a template, turned into JSON
 * text and read back, and how the reader treats documents put together by hand. The data tables
 * hold inputs next to the text expected from describe(), so one string comparison covers order,
 * names, positions, cells and links both ways. Round-trip rows start from node() and pass through
 * the builder, while reading and refusing rows start from item() and templateOf(), which bypass
 * the builder and can hold shapes of any kind.
 */
#include "base/error/app_exception.h"
#include "features/automation/models/automation_template_builder.h"
#include "features/automation/models/automation_template_model.h"
#include "features/automation/models/script_node.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

using hl::AutomationTemplateModel;
using hl::ScriptNode;
using NodeList = QList<std::shared_ptr<ScriptNode>>;

namespace {

// The builder is given saver as the saving user's id, so a node owned by other stands for somebody
// else's script.
const QString saver = QStringLiteral("saver-id");
const QString other = QStringLiteral("other-id");

// One node per line of the form "id: cells -> next, next" read back as text, so a row of the table
// shows all that a round trip must keep or rebuild.
QString describe(const NodeList &nodes)
{
    QStringList lines;
    for (const std::shared_ptr<ScriptNode> &node : nodes) {
        // A node without a position prints as @-1,-1. No expected row has that, so a reader that
        // left the position unset would fail the comparison.
        const QPointF at = node->position.value_or(QPointF(-1, -1));
        // arg() fills the lowest number still left, so the calls must follow the order of the
        // format. An empty last cell stays visible through the separator: {"x = 2", ""} prints as
        // "x = 2|".
        lines.append(QStringLiteral("%1 %2 @%3,%4 cells[%5] -> [%6] <- [%7]")
                         .arg(node->id, node->name)
                         .arg(at.x())
                         .arg(at.y())
                         .arg(node->customScriptCells.join(u'|'), node->connections.join(u','),
                              node->previousConnections.join(u',')));
    }
    return lines.join(u'\n');
}

// A node of the scenario being saved; the saver wrote it unless another owner (or none) is given.
std::shared_ptr<ScriptNode> node(const QString &id, const QStringList &cells, const QStringList &next,
                                 std::optional<QString> owner = saver, bool isPublic = false,
                                 const QString &shareLevel = QStringLiteral("private"))
{
    // The name is the id in capitals, so an id written where the name belongs shows up in the
    // text.
    auto made = std::make_shared<ScriptNode>(id, id.toUpper());
    made->customScriptCells = cells;
    made->connections = next;
    made->userId = owner;
    made->isPublic = isPublic;
    made->shareLevel = shareLevel;
    // x follows from the length of the id: "a" gives 10.5 and "bb" gives 21. The half shows that
    // fractions survive the JSON text.
    made->position = QPointF(id.size() * 10.5, 20);
    return made;
}

// Sets nothing but the document; the other fields keep their defaults, so toScriptNodes() has the
// nodes alone to go by.
AutomationTemplateModel templateOf(const QJsonArray &nodes)
{
    AutomationTemplateModel model;
    model.templateData = QJsonObject{{QStringLiteral("nodes"), nodes}};
    return model;
}

QJsonObject item(const QString &id, const QJsonArray &next, const QJsonObject &extra = {})
{
    QJsonObject object{
        {QStringLiteral("id"), id}, {QStringLiteral("name"), id}, {QStringLiteral("next_nodes"), next}};
    // insert() replaces a key that is already there, so extra may also override id, name or
    // next_nodes.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

} // namespace

// The template document: what saving a scenario writes and loading it gives back.
class TemplateDocumentTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTripKeepsTheScenario_data()
    {
        QTest::addColumn<NodeList>("nodes");
        QTest::addColumn<QString>("expected");

        // node() never sets previousConnections, so the "<- [a]" parts can only come from the
        // links of the other nodes, rebuilt on reading.
        QTest::newRow("chain with positions")
            << NodeList{node("a", {"print(1)"}, {"b"}), node("b", {"x = 2", ""}, {"c"}), node("c", {}, {})}
            << "a A @10.5,20 cells[print(1)] -> [b] <- []\n"
               "b B @10.5,20 cells[x = 2|] -> [c] <- [a]\n"
               "c C @10.5,20 cells[] -> [] <- [b]";
        QTest::newRow("fan in keeps the feeding order")
            << NodeList{node("a", {}, {"c"}), node("bb", {}, {"c"}), node("c", {}, {})}
            << "a A @10.5,20 cells[] -> [c] <- []\n"
               "bb BB @21,20 cells[] -> [c] <- []\n"
               "c C @10.5,20 cells[] -> [] <- [a,bb]";
        // The unknown id stays in the node's own links, and a node that links to itself is listed
        // as feeding itself.
        QTest::newRow("a link to a missing node stays, feeding nobody")
            << NodeList{node("a", {}, {"gone", "a"})} << "a A @10.5,20 cells[] -> [gone,a] <- [a]";
        QTest::newRow("own hidden script keeps its cells")
            << NodeList{node("a", {"secret()"}, {}, saver, true, "view_only")}
            << "a A @10.5,20 cells[secret()] -> [] <- []";
        QTest::newRow("another user's shared code is kept")
            << NodeList{node("a", {"shared()"}, {}, other, true, "fork_edit")}
            << "a A @10.5,20 cells[shared()] -> [] <- []";
        // Only the cells are dropped. The node and its link stay, so b is still fed by a.
        QTest::newRow("another user's hidden code is not copied")
            << NodeList{node("a", {"secret()"}, {"b"}, other, true, "view_only"), node("b", {"mine()"}, {})}
            << "a A @10.5,20 cells[] -> [b] <- []\n"
               "b B @10.5,20 cells[mine()] -> [] <- [a]";
        QTest::newRow("another user's private code is not copied")
            << NodeList{node("a", {"secret()"}, {}, other)} << "a A @10.5,20 cells[] -> [] <- []";
        QTest::newRow("code without an owner is nobody's to copy")
            << NodeList{node("a", {"stray()"}, {}, std::nullopt)} << "a A @10.5,20 cells[] -> [] <- []";
    }

    void roundTripKeepsTheScenario()
    {
        QFETCH(NodeList, nodes);
        QFETCH(QString, expected);
        // The template itself is public and fork_edit in each row, so the rows differ only in the
        // nodes and in their own owner and share settings.
        const AutomationTemplateModel model = hl::AutomationTemplateBuilder::createFromScriptNodes(
            saver, QStringLiteral("About"), true, QStringLiteral("Flow"), nodes, QStringLiteral("fork_edit"));
        // Through JSON text, as the backend stores it.
        AutomationTemplateModel stored = model;
        stored.templateData = QJsonDocument::fromJson(QJsonDocument(model.templateData).toJson()).object();
        QCOMPARE(describe(stored.toScriptNodes()), expected);
    }

    void readsDocumentsOfAnyShape_data()
    {
        QTest::addColumn<QJsonArray>("items");
        QTest::addColumn<QString>("expected");

        // A missing position reads as 0,0 and a missing coordinate as 0, so {"x": 4} becomes @4,0.
        QTest::newRow("no position, half a position")
            << QJsonArray{item("a", {}), item("b", {}, {{"position", QJsonObject{{"x", 4}}}})}
            << "a a @0,0 cells[] -> [] <- []\nb b @4,0 cells[] -> [] <- []";
        // The links of both items are joined without repeats: [b] and then [c, b] give [b,c], and
        // b lists a once although both items link to it.
        QTest::newRow("duplicate id: first place, second data, both links")
            << QJsonArray{item("a", {"b"}, {{"script_cells", QJsonArray{"old"}}}), item("b", {}),
                          item("a", {"c", "b"}, {{"script_cells", QJsonArray{"new"}}}), item("c", {})}
            << "a a @0,0 cells[new] -> [b,c] <- []\nb b @0,0 cells[] -> [] <- [a]\nc c @0,0 cells[] -> [] <- "
               "[a]";
        QTest::newRow("numbers in cells read as text")
            << QJsonArray{item("a", {}, {{"script_cells", QJsonArray{3, "x"}}})}
            << "a a @0,0 cells[3|x] -> [] <- []";
    }

    void readsDocumentsOfAnyShape()
    {
        QFETCH(QJsonArray, items);
        QFETCH(QString, expected);
        QCOMPARE(describe(templateOf(items).toScriptNodes()), expected);
    }

    void refusesMalformedDocuments_data()
    {
        QTest::addColumn<QJsonArray>("items");
        // Each row breaks one demand: an item is an object, it has a name, and its links are
        // texts. A number is refused as a link although it is accepted as a cell.
        QTest::newRow("item not an object") << QJsonArray{QStringLiteral("a")};
        QTest::newRow("no name") << QJsonArray{QJsonObject{{"id", "a"}}};
        QTest::newRow("link not a text") << QJsonArray{item("a", {1})};
    }

    void refusesMalformedDocuments()
    {
        QFETCH(QJsonArray, items);
        // templateOf() merely stores the array, so the exception has to come from toScriptNodes().
        QVERIFY_THROWS_EXCEPTION(hl::AppException, templateOf(items).toScriptNodes());
    }

    void readsRowsWithDefaults()
    {
        // The row leaves out the share level, the version and the public flag, so the checks below
        // show what stands in for them.
        const QJsonObject row{{"id", "t1"},
                              {"name", "Flow"},
                              {"created_by", other},
                              {"template_data", QJsonObject()},
                              {"created_at", "2026-12-14T13:05:00Z"},
                              {"updated_at", "2026-12-14T13:05:00Z"}};
        const AutomationTemplateModel model = AutomationTemplateModel::fromJson(row);
        QCOMPARE(model.shareLevel, QStringLiteral("private"));
        QCOMPARE(model.templateVersion, QStringLiteral("1.0"));
        QVERIFY(!model.isLikedByCurrentUser);
        // A document without a "nodes" key reads as an empty scenario and is not refused as
        // malformed.
        QVERIFY(model.toScriptNodes().isEmpty());
        // With no public flag the template counts as private: a signed-out reader and another user
        // are turned away, and its creator gets in.
        QVERIFY(!model.canView(std::nullopt));
        QVERIFY(!model.canView(saver));
        QVERIFY(model.canView(other));
    }
};

// The class is declared in this source file, so the moc file included below supplies its
// meta-object; without it the program would not link.
HL_REGISTER_TEST(TemplateDocumentTest);
#include "tst_template_document.moc"
