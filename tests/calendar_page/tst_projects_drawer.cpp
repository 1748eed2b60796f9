/*
 * Checks the calendar's appointment status texts, the order and roles of the drawer's project
 * rows, and the life of a project from creation to completion through the real screen. The helpers
 * reduce a model to a list of short strings, find a row by its string and click where the delegate
 * places a part. In the screen test each such press opens a dialog or changes a model, and the
 * next step waits for that result. The backend is reset before each test, so none relies on what
 * another stored.
 */
#include "features/calendar/view_models/todo_appointment_status.h"
#include "features/calendar/views/add_todo_dialog.h"
#include "features/calendar/views/calendar_screen.h"
#include "features/calendar/views/project_creation_dialog.h"
#include "features/calendar/views/projects_drawer.h"
#include "features/calendar/views/projects_drawer_delegate.h"
#include "features/calendar/views/projects_drawer_model.h"
#include "support/ai_session/signed_in_user.h"
#include "support/backend/local_backend.h"
#include "support/test_providers.h"
#include "support/test_registry.h"
#include "ui/row_view.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using hl::CalendarScreen;
using hl::ProjectDrawerRow;
using hl::ProjectsDrawerDelegate;
using hl::ProjectsDrawerModel;
using hl::test::SignedInUser;

namespace {

// Upper limit for waits that depend on the backend, longer than QTest's default of five seconds.
// Polling stops as soon as the condition holds, so a quick run does not pay for it.
constexpr int drawerTimeoutMs = 20000;

// The rows of a tab as "kind:text", done to-dos marked with a tick.
QStringList shapeOf(const ProjectsDrawerModel &model)
{
    QStringList shape;
    for (const ProjectDrawerRow &row : model.rows()) {
        switch (row.kind) {
        case ProjectDrawerRow::Kind::NewProject:
            shape.append(QStringLiteral("new"));
            break;
        case ProjectDrawerRow::Kind::Project:
            shape.append(QStringLiteral("project:") + row.text);
            break;
        case ProjectDrawerRow::Kind::Todo:
            shape.append((row.done ? QStringLiteral("done:") : QStringLiteral("todo:")) + row.text);
            break;
        case ProjectDrawerRow::Kind::AddTodo:
            shape.append(QStringLiteral("add"));
            break;
        case ProjectDrawerRow::Kind::Progress:
            shape.append(QStringLiteral("progress"));
            break;
        case ProjectDrawerRow::Kind::DoneTodo:
            shape.append(QStringLiteral("was:") + row.text);
            break;
        }
    }
    return shape;
}

// Looks the row up afresh on each call, so a polled condition sees rows that arrive later. The
// first match wins: with several open projects, "add" or "progress" means the topmost one. No
// match gives an invalid index, which the tests use as "not there".
QModelIndex rowWith(const ProjectsDrawerModel &model, const QString &shape)
{
    const QStringList shapes = shapeOf(model);
    const int row = int(shapes.indexOf(shape));
    return row < 0 ? QModelIndex() : model.index(row);
}

// Presses a part of a row (or the row itself) as a user would.
void press(hl::RowView &view, const QModelIndex &index, int part = hl::RowDelegate::wholeRow)
{
    // An invalid index fails the test here, before a click could land on some unrelated spot.
    QVERIFY(index.isValid());
    const QRect rect = view.visualRect(index);
    // The whole row is clicked 40 pixels from its left edge at mid height; a part is clicked at
    // the centre of the rectangle the delegate reports, so the test follows the layout.
    const QPoint point =
        part == hl::RowDelegate::wholeRow
            ? QPoint(rect.left() + 40, rect.center().y())
            : ProjectsDrawerDelegate::partRect(ProjectsDrawerDelegate::Part(part), rect, index).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, point);
}

} // namespace

class TestProjectsDrawer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest runs this before every test function and again before every data row.
    void init() { hl::test::LocalBackend::instance().reset(); }

    void statusTellsHowFarTheAppointmentIs_data()
    {
        // QTest checks each value against its column's type, so the numbers carry LL to match
        // qint64. Both are offsets in seconds from the fixed present.
        QTest::addColumn<qint64>("startSeconds");
        QTest::addColumn<qint64>("endSeconds");
        QTest::addColumn<QString>("status");
        const qint64 hour = 3600;
        // The end is decisive: one second past it reads as ended although the start is still 600
        // seconds ahead. The next row shows that an end equal to now does not yet count as ended.
        QTest::newRow("ended, start ahead") << 600LL << -1LL << QStringLiteral("종료됨");
        QTest::newRow("ends now") << -60LL << 0LL << QStringLiteral("진행중");
        QTest::newRow("59 s") << 59LL << hour << QStringLiteral("즉시");
        // Units are cut off, not rounded: 90 seconds is 1 minute, and 1439 minutes is 23 hours.
        QTest::newRow("90 s") << 90LL << hour << QStringLiteral("1분 뒤");
        QTest::newRow("60 min") << 60 * 60LL << 2 * hour << QStringLiteral("1시간 뒤");
        QTest::newRow("1439 min") << 1439 * 60LL << 1500 * 60LL << QStringLiteral("23시간 뒤");
        QTest::newRow("1440 min") << 1440 * 60LL << 1500 * 60LL << QStringLiteral("1일 뒤");
        QTest::newRow("10079 min") << 10079 * 60LL << 10100 * 60LL << QStringLiteral("6일 뒤");
        // 43199 minutes is one short of 30 days, so 29 whole days give 4 weeks; one more minute
        // reaches the month.
        QTest::newRow("43199 min") << 43199 * 60LL << 43300 * 60LL << QStringLiteral("4주 뒤");
        QTest::newRow("43200 min") << 43200 * 60LL << 43300 * 60LL << QStringLiteral("1달 뒤");
    }

    void statusTellsHowFarTheAppointmentIs()
    {
        QFETCH(qint64, startSeconds);
        QFETCH(qint64, endSeconds);
        QFETCH(QString, status);
        const QDateTime now(QDate(2026, 12, 16), QTime(9, 0));
        QCOMPARE(hl::appointmentStatusText(now.addSecs(startSeconds), now.addSecs(endSeconds), now), status);
    }

    // The default project leads the open projects, whatever the list's order, and has no "완료" even
    // with every to-do done; two of three done is 67 %.
    void defaultProjectLeadsAndNeverCompletes()
    {
        // To-do ids are the project id plus the position, such as "a0" and "a1", so they stay
        // distinct although all share the text "t".
        const auto project = [](const QString &id, const QString &title, QList<bool> done) {
            hl::ProjectModel model{.id = id, .title = title, .creatorId = QStringLiteral("u")};
            for (int i = 0; i < done.size(); ++i)
                model.todos.append({.id = id + QString::number(i),
                                    .projectId = id,
                                    .content = QStringLiteral("t"),
                                    .isCompleted = done.at(i)});
            return model;
        };
        // The default project is put second on purpose, so leading the rows proves that the model
        // moved it.
        const QList<hl::ProjectModel> projects{
            project(QStringLiteral("a"), QStringLiteral("Trip"), {true, true, false}),
            project(QStringLiteral("b"), hl::defaultProjectTitle, {true})};
        ProjectsDrawerModel model(hl::test::providers(), false);
        model.setProjects(projects, {QStringLiteral("a"), QStringLiteral("b")}, {});
        QCOMPARE(
            shapeOf(model),
            (QStringList{QStringLiteral("new"), QStringLiteral("project:오늘의 할일"),
                         QStringLiteral("done:t"), QStringLiteral("add"), QStringLiteral("progress"),
                         QStringLiteral("project:Trip"), QStringLiteral("done:t"), QStringLiteral("done:t"),
                         QStringLiteral("todo:t"), QStringLiteral("add"), QStringLiteral("progress")}));
        // Rows 0 to 4 are the new row and the default project's block; Trip fills 5 to 10. Index 3
        // and 9 are therefore the two add rows, which carry the complete state, and 10 is Trip's
        // progress.
        QCOMPARE(model.index(3).data(ProjectsDrawerModel::CanCompleteRole).toBool(), false);
        QCOMPARE(model.index(1).data(ProjectsDrawerModel::DeletableRole).toBool(), false);
        QCOMPARE(model.index(10).data(ProjectsDrawerModel::PercentRole).toInt(), 67);
        // Trip cannot be completed because one to-do is still open.
        QCOMPARE(model.index(9).data(ProjectsDrawerModel::CanCompleteRole).toBool(), false);
    }

    // Through the drawer as a user: the page makes the default project; a new project is created with
    // the dialog, a to-do added to it, ticked (stored), and the project completed into the other tab.
    void createAddTickAndComplete()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        CalendarScreen screen(alice.providers());
        screen.resize(1400, 900);
        screen.show();
        QTest::mouseClick(&screen.projectsButton(), Qt::LeftButton);
        hl::ProjectsDrawer &drawer = screen.projectsDrawer();
        QVERIFY(drawer.isVisible());
        ProjectsDrawerModel &open = drawer.inProgress();
        QTRY_COMPARE_WITH_TIMEOUT(shapeOf(open),
                                  (QStringList{QStringLiteral("new"), QStringLiteral("project:오늘의 할일")}),
                                  drawerTimeoutMs);

        press(drawer.inProgressView(), open.index(0));
        hl::ProjectCreationDialog *creation = nullptr;
        // The assignment sits inside the condition so that each poll searches again; findChild
        // gives null until the dialog exists, and the && then skips isVisible.
        QTRY_VERIFY((creation = drawer.findChild<hl::ProjectCreationDialog *>()) && creation->isVisible());
        QTest::keyClicks(creation->titleField(), QStringLiteral("Launch"));
        // The dialog needs two presses of its next button before the project is created.
        creation->nextButton()->click();
        creation->nextButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(rowWith(open, QStringLiteral("project:Launch")).isValid(), drawerTimeoutMs);

        // Pressing the project row unfolds it, which brings its add row into the model.
        press(drawer.inProgressView(), rowWith(open, QStringLiteral("project:Launch")));
        QTRY_VERIFY(rowWith(open, QStringLiteral("add")).isValid());
        // The default project's add row comes first only when it is open; it is closed.
        press(drawer.inProgressView(), rowWith(open, QStringLiteral("add")));
        hl::AddTodoDialog *adding = nullptr;
        QTRY_VERIFY((adding = drawer.findChild<hl::AddTodoDialog *>()) && adding->isVisible());
        QTest::keyClicks(adding->textField(), QStringLiteral("Write the notes"));
        adding->addButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(rowWith(open, QStringLiteral("todo:Write the notes")).isValid(),
                                 drawerTimeoutMs);

        press(drawer.inProgressView(), rowWith(open, QStringLiteral("todo:Write the notes")),
              ProjectsDrawerDelegate::CheckBox);
        QTRY_VERIFY_WITH_TIMEOUT(rowWith(open, QStringLiteral("done:Write the notes")).isValid(),
                                 drawerTimeoutMs);
        // The model alone could show a tick that was never saved, so the table is read too;
        // PostgreSQL writes a true boolean as "t".
        QCOMPARE(hl::test::LocalBackend::instance().sqlValue(
                     QStringLiteral("select is_completed from public.project_todos where content = $1"),
                     {QStringLiteral("Write the notes")}),
                 QStringLiteral("t"));
        // One to-do of one is done, hence 100.
        QCOMPARE(rowWith(open, QStringLiteral("progress")).data(ProjectsDrawerModel::PercentRole).toInt(),
                 100);

        // The complete button is a part of the add row, not of the project row.
        press(drawer.inProgressView(), rowWith(open, QStringLiteral("add")),
              ProjectsDrawerDelegate::CompleteButton);
        QTRY_VERIFY_WITH_TIMEOUT(rowWith(drawer.completed(), QStringLiteral("project:Launch")).isValid(),
                                 drawerTimeoutMs);
        QVERIFY(!rowWith(open, QStringLiteral("project:Launch")).isValid());
        // Still one default project after all these changes: none of the steps made a second.
        QCOMPARE(hl::test::LocalBackend::instance().sqlValue(
                     QStringLiteral("select count(*) from public.projects where title = $1"),
                     {hl::defaultProjectTitle}),
                 QStringLiteral("1"));
    }
};

HL_REGISTER_TEST(TestProjectsDrawer);
#include "tst_projects_drawer.moc"
