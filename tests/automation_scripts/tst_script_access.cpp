/*
 * Runs one table of sharing settings and viewers through the access rule and expects the same
 * answers from the forms a script takes. The data function fills the table; the test of the same
 * name builds a script from a JSON row with scriptOf, asks it directly, then turns it into a node
 * and into preview data and asks again. The row also carries two cells, which show that the
 * conversions keep their order and text. No backend or window is needed, and no state passes from
 * one row to the next.
 */
#include "features/automation/models/custom_script_model.h"
#include "features/automation/models/script_node.h"
#include "features/automation/models/unified_script_data.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <optional>

using hl::CustomScriptModel;
using hl::ScriptAccess;

// Qt's meta-type system has to know this type, since the viewer column carries its values through
// it; the macro must stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Serves both as the row's user_id and as the viewer in the owner cases, so equal ids are what
// make a viewer the owner.
const QString owner = QStringLiteral("owner-id");

CustomScriptModel scriptOf(bool isPublic, const QJsonValue &shareLevel)
{
    // The cell with order 1 comes before the one with order 0 and has no code_content: sorting by
    // cell_order or dropping empty code would change the list expected below.
    QJsonObject row{
        {QStringLiteral("id"), QStringLiteral("s1")},
        {QStringLiteral("user_id"), owner},
        {QStringLiteral("name"), QStringLiteral("Prices")},
        {QStringLiteral("is_public"), isPublic},
        {QStringLiteral("created_at"), QStringLiteral("2026-12-14T13:05:00+00:00")},
        {QStringLiteral("updated_at"), QStringLiteral("2026-12-14T13:05:00+00:00")},
        {QStringLiteral("custom_script_cells"),
         QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("c2")},
                                {QStringLiteral("script_id"), QStringLiteral("s1")},
                                {QStringLiteral("cell_order"), 1},
                                {QStringLiteral("created_at"), QStringLiteral("2026-12-14T13:05:00Z")},
                                {QStringLiteral("updated_at"), QStringLiteral("2026-12-14T13:05:00Z")}},
                    QJsonObject{{QStringLiteral("id"), QStringLiteral("c1")},
                                {QStringLiteral("script_id"), QStringLiteral("s1")},
                                {QStringLiteral("cell_order"), 0},
                                {QStringLiteral("code_content"), QStringLiteral("print(1)")},
                                {QStringLiteral("created_at"), QStringLiteral("2026-12-14T13:05:00Z")},
                                {QStringLiteral("updated_at"), QStringLiteral("2026-12-14T13:05:00Z")}}}}};
    // Undefined leaves the key out, while null goes into the row as JSON null, so both kinds of
    // absent level are tested.
    if (!shareLevel.isUndefined())
        row.insert(QStringLiteral("share_level"), shareLevel);
    return CustomScriptModel::fromJson(row);
}

} // namespace

// Who may see, add and run a shared script: one rule for stored scripts, nodes and the preview.
class ScriptAccessTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decidesBySharingAndViewer_data()
    {
        QTest::addColumn<bool>("isPublic");
        QTest::addColumn<QJsonValue>("shareLevel");
        QTest::addColumn<std::optional<QString>>("viewer");
        QTest::addColumn<bool>("canView");
        QTest::addColumn<bool>("canAdd");
        QTest::addColumn<bool>("runsHidden");
        const std::optional<QString> other = QStringLiteral("other-id");
        const std::optional<QString> nobody;
        QTest::newRow("owner, private") << false << QJsonValue(QStringLiteral("private"))
                                        << std::optional(owner) << true << true << false;
        QTest::newRow("owner, public view only") << true << QJsonValue(QStringLiteral("view_only"))
                                                 << std::optional(owner) << true << true << false;
        QTest::newRow("other, public fork")
            << true << QJsonValue(QStringLiteral("fork_edit")) << other << true << true << false;
        QTest::newRow("other, public view only")
            << true << QJsonValue(QStringLiteral("view_only")) << other << false << true << true;
        // No level on a public script counts as open code, with the same answers as fork_edit.
        QTest::newRow("other, public without level")
            << true << QJsonValue() << other << true << true << false;
        QTest::newRow("other, level missing")
            << true << QJsonValue(QJsonValue::Undefined) << other << true << true << false;
        // is_public outweighs the level: fork_edit on a private script still gives another user
        // nothing.
        QTest::newRow("other, private fork")
            << false << QJsonValue(QStringLiteral("fork_edit")) << other << false << false << true;
        // An empty viewer is refused even where another signed-in user may see and add.
        QTest::newRow("signed out, public fork")
            << true << QJsonValue(QStringLiteral("fork_edit")) << nobody << false << false << true;
    }
    void decidesBySharingAndViewer()
    {
        QFETCH(bool, isPublic);
        QFETCH(QJsonValue, shareLevel);
        QFETCH(std::optional<QString>, viewer);
        QFETCH(bool, canView);
        QFETCH(bool, canAdd);
        QFETCH(bool, runsHidden);
        const CustomScriptModel script = scriptOf(isPublic, shareLevel);
        QCOMPARE(script.canViewCode(viewer), canView);
        QCOMPARE(script.canAddToScenario(viewer), canAdd);
        QCOMPARE(script.access().runsHiddenCode(viewer), runsHidden);

        // The node and the preview made from it decide alike.
        const auto node = hl::ScriptNode::fromCustomScriptModel(script);
        QCOMPARE(node->id, QStringLiteral("server_script_s1"));
        QCOMPARE(node->originalScriptId, std::optional<QString>(QStringLiteral("s1")));
        QVERIFY(node->isCustomScript);
        // Converting a script does not count as agreeing to run code one cannot read.
        QVERIFY(!node->hiddenCodeAccepted);
        // This preview data comes by way of the node, the next one straight from the script.
        QCOMPARE(hl::UnifiedScriptData::fromScriptNode(*node).canViewCode(viewer), canView);
        const auto data = hl::UnifiedScriptData::fromCustomScriptModel(script);
        QCOMPARE(data.canAddToScenario(viewer), canAdd);
        // Cells stay in the order the row gave them.
        QCOMPARE(data.cells, (QStringList{QString(), QStringLiteral("print(1)")}));
        QCOMPARE(node->customScriptCells, data.cells);
    }
};

HL_REGISTER_TEST(ScriptAccessTest);
#include "tst_script_access.moc"
