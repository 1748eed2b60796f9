#include "features/spaces/models/space_model.h"
#include "features/spaces/view_models/space_picker_filters.h"
#include "support/test_registry.h"

#include <QTest>

using hl::SpaceModel;

namespace {

const QString me = QStringLiteral("me");
const QString other = QStringLiteral("other");

SpaceModel space(const QString &title, const QString &owner, const QString &visibility,
                 const QString &category, const QStringList &members = {}, const QString &description = {})
{
    SpaceModel model;
    model.id = title;
    model.title = title;
    model.description = description;
    model.ownerId = owner;
    model.visibility = visibility;
    model.category = category;
    model.members = members;
    return model;
}

QList<SpaceModel> fixture()
{
    return {
        space(QStringLiteral("My Public"), me, QStringLiteral("public"), QStringLiteral("법률")),
        space(QStringLiteral("abc project"), me, QStringLiteral("private"), QStringLiteral("기타")),
        space(QStringLiteral("Law Public"), other, QStringLiteral("public"), QStringLiteral("법률"), {},
              QStringLiteral("Contains Abc here")),
        space(QStringLiteral("Finance Team"), other, QStringLiteral("members_only"), QStringLiteral("재무"),
              {me}),
        space(QStringLiteral("Hidden Team"), other, QStringLiteral("members_only"), QStringLiteral("재무"),
              {QStringLiteral("x")}),
        space(QStringLiteral("No Category"), other, QStringLiteral("public"), QStringLiteral("내 공간")),
        space(QStringLiteral("two  blanks"), other, QStringLiteral("public"), QStringLiteral("기타")),
        space(QStringLiteral("one blank"), other, QStringLiteral("public"), QStringLiteral("기타")),
    };
}

QStringList titles(const QList<SpaceModel> &spaces)
{
    QStringList result;
    for (const SpaceModel &model : spaces)
        result.append(model.title);
    return result;
}

QStringList shownIn(int tab, const QString &query)
{
    const QList<SpaceModel> spaces = fixture();
    if (tab == 0)
        return titles(hl::ownSpaces(spaces, query, me));
    return titles(hl::sharedSpaces(spaces, query, me, hl::spaceTabs().at(tab)));
}

} // namespace

// Which spaces each tab of the picker shows for a search text.
class SpacePickerFiltersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tabs()
    {
        QCOMPARE(hl::spaceTabs(),
                 (QStringList{QStringLiteral("내 공간"), QStringLiteral("재무"), QStringLiteral("법률"),
                              QStringLiteral("금융"), QStringLiteral("행정"), QStringLiteral("기타")}));
    }

    void shown_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("own tab: own spaces whatever category or visibility")
            << 0 << QString() << QStringList{QStringLiteral("My Public"), QStringLiteral("abc project")};
        QTest::newRow("category: others' public space only, own public space never")
            << 2 << QString() << QStringList{QStringLiteral("Law Public")};
        QTest::newRow("members-only space only for its members")
            << 1 << QString() << QStringList{QStringLiteral("Finance Team")};
        QTest::newRow("empty category") << 4 << QString() << QStringList();
        QTest::newRow("ABC finds a lower-case title")
            << 0 << QStringLiteral("ABC") << QStringList{QStringLiteral("abc project")};
        QTest::newRow("ABC finds a description")
            << 2 << QStringLiteral("ABC") << QStringList{QStringLiteral("Law Public")};
        QTest::newRow("two blanks only match two blanks in a row")
            << 5 << QStringLiteral("  ") << QStringList{QStringLiteral("two  blanks")};
        QTest::newRow("the query is not trimmed") << 5 << QStringLiteral("blank ") << QStringList();
        QTest::newRow("no match") << 0 << QStringLiteral("zzz") << QStringList();
    }
    void shown()
    {
        QFETCH(int, tab);
        QFETCH(QString, query);
        QTEST(shownIn(tab, query), "expected");
    }

    void spaceWithoutACategoryIsInNoTab()
    {
        for (int tab = 0; tab < hl::spaceTabs().size(); ++tab)
            QVERIFY2(!shownIn(tab, {}).contains(QStringLiteral("No Category")),
                     qPrintable(hl::spaceTabs().at(tab)));
    }
};

HL_REGISTER_TEST(SpacePickerFiltersTest);
#include "tst_space_picker_filters.moc"
