/*
 * Runs the add-to-do and project creation dialogs with signed-in users and a local backend. The
 * to-do tests press the dialog's buttons and then read the database by SQL, to see what was stored
 * or that nothing was. Project creation writes nothing itself: it hands a title and the chosen
 * user ids to a callback, which the test captures. Since the backend answers later, checks that
 * depend on it poll with a timeout, and checks of purely local behaviour compare at once.
 */
#include "base/async/spawn.h"
#include "features/calendar/repo/project_repository.h"
#include "features/calendar/view_models/add_todo_view_model.h"
#include "features/calendar/views/add_todo_dialog.h"
#include "features/calendar/views/appointment_form_panel.h"
#include "features/calendar/views/new_appointment_dialog.h"
#include "features/calendar/views/project_creation_dialog.h"
#include "support/ai_session/signed_in_user.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>

using hl::test::LocalBackend;
using hl::test::SignedInUser;

namespace {

constexpr int backendTimeoutMs = 20000;

// An item's text starts with the name on a line of its own, so section() keeps what stands before
// the first line break.
QStringList shownNames(const QListWidget *list)
{
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names.append(list->item(row)->text().section(u'\n', 0, 0));
    return names;
}

// Emits the list's click signal for the user's row instead of sending a mouse event, so the row
// need not be visible. Returning at once means the list is not read again after the handlers have
// run.
void clickUser(QListWidget *list, const QString &name)
{
    for (int row = 0; row < list->count(); ++row) {
        // The line break makes the match cover the whole name: "car" would not select the row of
        // "carol".
        if (list->item(row)->text().startsWith(name + u'\n')) {
            Q_EMIT list->itemClicked(list->item(row));
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no row for ") + name));
}

// Reads one value from the database as text, so counts are compared with "0" or "1".
QString stored(const QString &query, const QVariantList &params = {})
{
    return LocalBackend::instance().sqlValue(query, params);
}

} // namespace

// The add-to-do and project creation dialogs over the local backend.
class ProjectDialogsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { LocalBackend::instance().reset(); }

    // Adds a to-do that has both an assignee and an appointment. Add opens a second dialog for the
    // appointment, and the to-do must end up pointing to the one saved there.
    void todoWithAppointmentAndAssignee()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        SignedInUser bob(QStringLiteral("bob@example.com"));
        const auto projects = alice.providers().read(hl::projectRepository);
        const hl::ProjectModel project = hl::test::waitFor(
            projects->createProject(QStringLiteral("Trip"), alice.userId(), {bob.userId()}));
        QWidget host;
        host.resize(1000, 800);
        host.show();

        // run() is started without waiting for it: it lasts as long as the dialogs do, and the
        // test has to go on to operate them.
        hl::spawn(hl::AddTodoDialog::run(&host, alice.providers(), project, alice.userId(),
                                         {QColor(0x4c, 0xaf, 0x50)}, {}),
                  QStringLiteral("Error adding todo: "));
        hl::AddTodoDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = host.findChild<hl::AddTodoDialog *>()));
        // Pressed with an empty text first, which must show the hint; typing then has to hide it
        // at once.
        dialog->addButton()->click();
        QTRY_VERIFY(dialog->emptyError()->isVisible());
        // The blanks at both ends are deliberate. They must survive into the appointment title,
        // the to-do and the stored appointment.
        QTest::keyClicks(dialog->textField(), QStringLiteral(" Book hotel "));
        QVERIFY(!dialog->emptyError()->isVisible());

        dialog->assignBox()->setChecked(true);
        // The names are loaded from the backend. Two entries are Alice, marked as oneself, and Bob
        // at index 1.
        QTRY_COMPARE_WITH_TIMEOUT(dialog->memberBox()->count(), 2, backendTimeoutMs);
        QCOMPARE(dialog->memberBox()->itemText(0), QStringLiteral("alice (나)"));
        dialog->memberBox()->setCurrentIndex(1);
        // Changing the index from code does not emit activated(), so the user's choice has to be
        // signalled separately.
        Q_EMIT dialog->memberBox()->activated(1);
        dialog->appointmentBox()->setChecked(true);
        dialog->addButton()->click();

        hl::NewAppointmentDialog *appointment = nullptr;
        QTRY_VERIFY((appointment = host.findChild<hl::NewAppointmentDialog *>()));
        QCOMPARE(appointment->panel()->titleField()->text(), QStringLiteral(" Book hotel "));
        appointment->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(stored(QStringLiteral("select count(*) from public.project_todos")),
                                  QStringLiteral("1"), backendTimeoutMs);
        QTRY_VERIFY(!host.findChild<hl::NewAppointmentDialog *>());
        QCOMPARE(stored(QStringLiteral("select content from public.project_todos")),
                 QStringLiteral(" Book hotel "));
        // The id is cast to text in the query to be comparable with the string from userId().
        QCOMPARE(stored(QStringLiteral("select assignee_id::text from public.project_todos")), bob.userId());
        // The join finds a title just when the to-do holds the id of a stored appointment, so this
        // checks the link as well as the title.
        QCOMPARE(
            stored(QStringLiteral("select a.title from public.project_todos t join public.appointments a "
                                  "on a.id = t.appointment_id")),
            QStringLiteral(" Book hotel "));
    }

    void failedTodoKeepsTheDialogOpen()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        SignedInUser bob(QStringLiteral("bob@example.com"));
        // Bob's own project: alice may not add to it.
        const hl::ProjectModel project =
            hl::test::waitFor(bob.providers()
                                  .read(hl::projectRepository)
                                  ->createProject(QStringLiteral("Bob's"), bob.userId(), {}));
        // Pairs Alice's session with Bob's project directly, which lets the write go as far as the
        // backend and be refused there.
        auto viewModel = std::make_shared<hl::AddTodoViewModel>(alice.providers(), project, alice.userId());
        hl::AddTodoDialog dialog(viewModel);
        dialog.show();
        // This project has no collaborators, and the dialog makes no assign box for it: the
        // accessor returns null.
        QVERIFY(!dialog.assignBox());
        QTest::keyClicks(dialog.textField(), QStringLiteral("Sneak in"));
        dialog.addButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.errorLabel()->isVisible(), backendTimeoutMs);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.textField()->text(), QStringLiteral("Sneak in"));
        QCOMPARE(stored(QStringLiteral("select count(*) from public.project_todos")), QStringLiteral("0"));
    }

    // Walks through both steps and back, checking that a choice survives a changed search and a
    // return to the title.
    void projectCreationStepsAndChoices()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        SignedInUser bob(QStringLiteral("bob@example.com"));
        SignedInUser carol(QStringLiteral("carol@example.com"));
        std::optional<std::pair<QString, QStringList>> created;
        hl::ProjectCreationDialog dialog(
            alice.providers(), alice.userId(),
            [&](QString title, QStringList ids) { created.emplace(title, ids); });
        dialog.show();

        // With an empty title Next must not leave step 0.
        dialog.nextButton()->click();
        QCOMPARE(dialog.viewModel().step(), 0);
        QTest::keyClicks(dialog.titleField(), QStringLiteral("  Move  "));
        // Return in the title field acts like Next.
        QTest::keyClick(dialog.titleField(), Qt::Key_Return);
        QCOMPARE(dialog.viewModel().step(), 1);
        QCOMPARE(dialog.height(), 400);

        QTRY_COMPARE_WITH_TIMEOUT(shownNames(dialog.userList()),
                                  QStringList({QStringLiteral("bob"), QStringLiteral("carol")}),
                                  backendTimeoutMs);
        // The search ignores case, so "CAR" leaves just carol.
        QTest::keyClicks(dialog.searchField(), QStringLiteral("CAR"));
        QCOMPARE(shownNames(dialog.userList()), QStringList{QStringLiteral("carol")});
        clickUser(dialog.userList(), QStringLiteral("carol"));
        dialog.searchField()->clear();
        // clear() emits textChanged() but not textEdited(), which is for edits by the user.
        // Resetting the search in the view model as well makes sure that bob is listed again
        // before he is clicked.
        dialog.viewModel().setSearch(QString());
        clickUser(dialog.userList(), QStringLiteral("bob"));
        // Two people are counted, so carol is still chosen although she was picked while the list
        // was filtered.
        QCOMPARE(dialog.summary()->text(), QStringLiteral("선택된 협업자: 2명"));

        dialog.backButton()->click();
        QCOMPARE(dialog.viewModel().step(), 0);
        dialog.nextButton()->click();
        // Item 0 is bob, as in the full list above; his tick must still show after going back and
        // forth.
        QCOMPARE(dialog.userList()->item(0)->checkState(), Qt::Checked);
        dialog.nextButton()->click();
        QVERIFY(created);
        // Blanks around the title are trimmed here, "  Move  " becoming "Move", while the to-do
        // dialog keeps them.
        QCOMPARE(created->first, QStringLiteral("Move"));
        // The ids come in the order of choosing, carol before bob, and not in the order of the
        // list.
        QCOMPARE(created->second, QStringList({carol.userId(), bob.userId()}));
        QVERIFY(!dialog.isVisible());
    }
};

HL_REGISTER_TEST(ProjectDialogsTest);
#include "tst_project_dialogs.moc"
