// The gateway holds a path only against the routes its index gives: every route that can match must
// be among them, in the order the routes were added.
#include "http/route_index.h"
#include "support/test_registry.h"

#include <QTest>

#include <algorithm>

using hl::localbackend::RouteIndex;

class RouteIndexTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void givesEveryRouteThatCanMatchInOrder();
};

void RouteIndexTest::givesEveryRouteThatCanMatchInOrder()
{
    // Literal starts as the routes' patterns give them: empty for a pattern that starts with an
    // expression, "/" alone, or one that leaves its path's first character open.
    const QStringList starts{QStringLiteral("/auth/v1/token"),
                             QStringLiteral("/rest/v1/"),
                             QString(),
                             QStringLiteral("/"),
                             QStringLiteral("/rest/v1/rpc/"),
                             QStringLiteral("/노트/"),
                             QStringLiteral("/storage/v1/object/"),
                             QStringLiteral("/a"),
                             QStringLiteral("rest")};
    RouteIndex index;
    for (const QString &start : starts)
        index.add(start);
    const QStringList paths{QString(),
                            QStringLiteral("/"),
                            QStringLiteral("/a"),
                            QStringLiteral("/auth/v1/token"),
                            QStringLiteral("/rest/v1/notes"),
                            QStringLiteral("/rest/v1/rpc/match"),
                            QStringLiteral("/노트/1"),
                            QStringLiteral("/storage/v1/object/x"),
                            QStringLiteral("rest"),
                            QStringLiteral("//rest")};
    for (const QString &path : paths) {
        const std::vector<size_t> &candidates = index.candidates(path);
        QVERIFY2(std::is_sorted(candidates.begin(), candidates.end()), qPrintable(path));
        for (size_t route = 0; route < size_t(starts.size()); ++route) {
            if (path.startsWith(starts[route]))
                QVERIFY2(std::count(candidates.begin(), candidates.end(), route) == 1,
                         qPrintable(QStringLiteral("%1 misses route %2").arg(path).arg(route)));
        }
    }
    // The routes of another service are left out.
    const std::vector<size_t> &rest = index.candidates(QStringLiteral("/rest/v1/notes"));
    QVERIFY(std::find(rest.begin(), rest.end(), size_t(0)) == rest.end());
    QVERIFY(std::find(rest.begin(), rest.end(), size_t(6)) == rest.end());
}

HL_REGISTER_TEST(RouteIndexTest);
#include "tst_route_index.moc"
