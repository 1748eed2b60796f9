/*
 * Shows projects in two tabbed lists fed from one project stream and turns clicks on painted row
 * parts into project changes. The stream is watched from showEvent() to hideEvent(); a
 * notification runs render(), which picks the loading, error or list page and gives both row
 * models the same projects with the sets of expanded and hidden ids. A click arrives as an index
 * and a part number, and clicked() turns it into a dialog, a local toggle or a coroutine. The
 * coroutines hold the drawer through a QPointer and test it again after waiting, since it may be
 * destroyed meanwhile.
 */
#include "features/calendar/views/projects_drawer.h"

#include "base/error/error_text.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/calendar/view_models/project_view_model.h"
#include "features/calendar/views/add_todo_dialog.h"
#include "features/calendar/views/project_creation_dialog.h"
#include "features/calendar/views/projects_drawer_delegate.h"
#include "features/calendar/views/projects_drawer_model.h"
#include "ui/await_dialog.h"
#include "ui/confirm_delete_dialog.h"
#include "ui/custom_loading_indicator.h"
#include "ui/message_bar.h"
#include "ui/richtext/image_store.h"
#include "ui/row_view.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"
#include "ui/theme_palettes.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace hl {

namespace {

using Kind = ProjectDrawerRow::Kind;
using Delegate = ProjectsDrawerDelegate;

// Message bars go on the parent when there is one, otherwise on the drawer itself. The pointer is
// dereferenced at once, so callers test their QPointer first.
QWidget *messageHost(ProjectsDrawer *drawer)
{
    return drawer->parentWidget() ? drawer->parentWidget() : drawer;
}

// Runs one change of the project actions; says `done` after it is written, or why it was not.
QCoro::Task<void> runChange(QPointer<ProjectsDrawer> drawer, std::function<QCoro::Task<void>()> change,
                            QString done, QString failedLead)
{
    // Starts out as the success text and is replaced if the change throws. The arguments are taken
    // by value because they must live in the coroutine's frame across the wait.
    QString message = done;
    try {
        co_await change();
    } catch (...) {
        // An empty lead keeps a failure silent, just as an empty `done` keeps a success silent.
        message = failedLead.isEmpty() ? QString() : failedLead + errorText(std::current_exception());
    }
    if (!drawer)
        co_return;
    if (!message.isEmpty())
        showMessageBar(messageHost(drawer), message);
    // Emitted after success and failure alike, also when no message was shown.
    Q_EMIT drawer->changeSettled();
}

// With 0 collaborators the text carries no number; with 3 it begins with "3명의".
QString createdMessage(int collaborators)
{
    return collaborators == 0 ? QStringLiteral("새 프로젝트가 생성되었습니다.")
                              : QString::number(collaborators) +
                                    QStringLiteral("명의 협업자와 함께하는 프로젝트가 생성되었습니다.");
}

} // namespace

ProjectsDrawer::ProjectsDrawer(ProviderContainer &providers, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_tabs(new QTabBar(this))
    , m_states(new QStackedWidget(this))
    , m_loading(new CustomLoadingIndicator(m_states))
    , m_error(new QLabel(m_states))
    , m_lists(new QStackedWidget(m_states))
    , m_inProgress(new ProjectsDrawerModel(providers, false, this))
    , m_completed(new ProjectsDrawerModel(providers, true, this))
    , m_inProgressView(new RowView(m_lists))
    , m_completedView(new RowView(m_lists))
{
    setObjectName(QStringLiteral("ProjectsDrawer"));
    setAttribute(Qt::WA_StyledBackground);
    auto *title = new QLabel(QStringLiteral("🔥 프로젝트 관리"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    title->setFont(titleFont);
    // The tab order must match the order in which the loop below adds the views to m_lists,
    // because currentChanged is wired straight to setCurrentIndex(): 0 is in progress, 1 is
    // completed.
    m_tabs->addTab(QStringLiteral("진행중"));
    m_tabs->addTab(QStringLiteral("완료"));
    m_tabs->setExpanding(true);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    const std::shared_ptr<richtext::ImageStore> images = providers.read(richtext::imageStoreProvider);
    for (auto [view, model] :
         {std::pair{m_inProgressView, m_inProgress}, std::pair{m_completedView, m_completed}}) {
        view->setItemDelegate(new Delegate(images.get(), view));
        // The delegate looks pictures up while painting, so a repaint is enough to show a new one
        // and the model need not change. qOverload<>() selects the update() that takes no
        // arguments.
        connect(images.get(), &richtext::ImageStore::pictureChanged, view->viewport(),
                qOverload<>(&QWidget::update));
        view->setModel(model);
        // Row heights differ by kind, from 28 to 64 pixels, so the view must ask for the size of
        // each row.
        view->setUniformItemSizes(false);
        m_lists->addWidget(view);
    }
    m_states->addWidget(m_loading);
    m_states->addWidget(m_error);
    m_states->addWidget(m_lists);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(title);
    title->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(m_tabs);
    layout->addWidget(m_states, 1);

    connect(m_tabs, &QTabBar::currentChanged, m_lists, &QStackedWidget::setCurrentIndex);
    // Both views share one handler, since everything it needs is read from the index's roles.
    connect(m_inProgressView, &RowView::partClicked, this,
            [this](const QModelIndex &index, int part) { clicked(index, part); });
    connect(m_completedView, &RowView::partClicked, this,
            [this](const QModelIndex &index, int part) { clicked(index, part); });
}

// The id is stored before render(), which does nothing while the drawer is hidden; showEvent()
// catches up later. While the id is empty, openCreation() and openAddTodo() return without opening
// a dialog.
void ProjectsDrawer::setSignedInUserId(const QString &userId)
{
    m_userId = userId;
    m_inProgress->setSignedInUserId(userId);
    m_completed->setSignedInUserId(userId);
    render();
}

// The label keeps its last text after the list recovers, so the current page decides whether there
// is an error to report.
QString ProjectsDrawer::errorText() const
{
    return m_states->currentWidget() == m_error ? m_error->text() : QString();
}

void ProjectsDrawer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The list is followed only while the drawer is shown.
    m_projects = m_providers.watch(projectsStreamProvider, [this] { render(); });
    // Shows the state the stream already has instead of waiting for the next notification. Qt
    // marks the widget visible before it sends the show event, so the isVisible() test in render()
    // passes here.
    render();
}

void ProjectsDrawer::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Assigning an empty subscription lets go of the one taken in showEvent().
    m_projects = Subscription();
}

void ProjectsDrawer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), theme::panelBackground);
    painter.setPen(theme::lightGrey);
    painter.drawLine(rect().topLeft(), rect().bottomLeft());
}

// An error takes precedence over a value. On the error and loading pages the models keep their
// previous rows, and m_expanded and m_hidden live in the drawer, so they carry over to the next
// list.
void ProjectsDrawer::render()
{
    if (!isVisible())
        return;
    const AsyncValue<QList<ProjectModel>> projects = m_providers.read(projectsStreamProvider);
    if (projects.hasError()) {
        m_error->setText(QStringLiteral("Error: ") + projects.errorText());
        m_states->setCurrentWidget(m_error);
        return;
    }
    if (!projects.hasValue()) {
        m_states->setCurrentWidget(m_loading);
        return;
    }
    m_inProgress->setProjects(projects.value(), m_expanded, m_hidden);
    m_completed->setProjects(projects.value(), m_expanded, m_hidden);
    m_states->setCurrentWidget(m_lists);
}

void ProjectsDrawer::clicked(const QModelIndex &index, int part)
{
    // Everything is copied out of the index up front, because a later render() may refill the
    // model while a coroutine is still waiting.
    const auto kind = Kind(index.data(ProjectsDrawerModel::KindRole).toInt());
    const QString projectId = index.data(ProjectsDrawerModel::ProjectIdRole).toString();
    const QString todoId = index.data(ProjectsDrawerModel::TodoIdRole).toString();
    const QString title = index.data(Qt::DisplayRole).toString();
    const std::shared_ptr<ProjectActions> actions = m_providers.read(projectProvider);
    const QPointer<ProjectsDrawer> self(this);

    if (kind == Kind::NewProject) {
        openCreation();
    } else if (kind == Kind::Project && part == Delegate::DeleteButton) {
        // The lambda captures nothing and takes all it needs as parameters. Parameters are copied
        // into the coroutine's frame, while captures would stay in `run`, which is gone once this
        // block ends.
        auto run = [](QPointer<ProjectsDrawer> self, std::shared_ptr<ProjectActions> actions,
                      QString projectId, QString title) -> QCoro::Task<void> {
            const bool confirmed = co_await ConfirmDeleteDialog::ask(
                self, QStringLiteral("프로젝트 삭제"),
                QStringLiteral("'") + title + QStringLiteral("' 프로젝트를 삭제하시겠습니까?"));
            // A cancelled deletion ends here without changeSettled, since nothing was asked of the
            // actions.
            if (!self || !confirmed)
                co_return;
            // The project disappears before the deletion is awaited. On failure its id is taken
            // out again and the row returns; on success the id stays, so a list that still
            // contains the project does not bring it back.
            self->m_hidden.insert(projectId);
            self->render();
            try {
                co_await actions->deleteProject(projectId);
            } catch (...) {
                if (!self)
                    co_return;
                self->m_hidden.remove(projectId);
                self->render();
                showMessageBar(messageHost(self), QStringLiteral("프로젝트 삭제에 실패했습니다."));
            }
            if (self)
                Q_EMIT self->changeSettled();
        };
        spawn(this, run(self, actions, projectId, title), QStringLiteral("Error deleting project: "));
    } else if (kind == Kind::Project && part == Delegate::ReopenButton) {
        // The inner lambda is no coroutine itself. It is moved into runChange()'s frame as the
        // `change` argument, which keeps its captures alive until the wait is over.
        spawn(this,
              runChange(
                  self, [actions, projectId] { return actions->markProjectAsIncomplete(projectId); },
                  title + QStringLiteral(" 프로젝트가 진행중으로 이동되었습니다."),
                  QStringLiteral("프로젝트를 옮기지 못했습니다: ")),
              QStringLiteral("Error marking project as incomplete: "));
    } else if (kind == Kind::Project) {
        // Reached for clicks outside the two buttons tested above, so those branches must come
        // first. Expansion is local to the drawer and is not written anywhere.
        if (m_expanded.contains(projectId))
            m_expanded.remove(projectId);
        else
            m_expanded.insert(projectId);
        render();
    } else if (kind == Kind::Todo && part == Delegate::CheckBox) {
        // DoneRole still holds the state before the click, so a to-do that is not done is now
        // being checked. The notice about removal after 24 hours appears only for checking a to-do
        // with DefaultRole set; other toggles succeed silently.
        const bool checking = !index.data(ProjectsDrawerModel::DoneRole).toBool();
        const bool isDefault = index.data(ProjectsDrawerModel::DefaultRole).toBool();
        spawn(this,
              runChange(
                  self, [actions, projectId, todoId] { return actions->toggleTodo(projectId, todoId); },
                  checking && isDefault ? QStringLiteral("완료된 할일은 24시간 후에 자동으로 삭제됩니다.")
                                        : QString(),
                  QStringLiteral("할 일을 바꾸지 못했습니다: ")),
              QStringLiteral("Error toggling todo: "));
    } else if (kind == Kind::Todo && part == Delegate::RemoveTodoButton) {
        spawn(this,
              runChange(
                  self, [actions, todoId] { return actions->deleteTodo(todoId); }, QString(),
                  QStringLiteral("할 일을 지우지 못했습니다: ")),
              QStringLiteral("Error deleting todo: "));
    } else if (kind == Kind::AddTodo && part == Delegate::CompleteButton) {
        // The button that completes a project sits on its "add to-do" row; a click elsewhere on
        // that row opens the dialog below.
        spawn(this,
              runChange(
                  self, [actions, projectId] { return actions->markProjectAsCompleted(projectId); },
                  QStringLiteral("완료된 프로젝트는 7일 후에 자동으로 삭제됩니다."),
                  QStringLiteral("프로젝트를 완료하지 못했습니다: ")),
              QStringLiteral("Error marking project as completed: "));
    } else if (kind == Kind::AddTodo) {
        openAddTodo(projectId);
    }
}

void ProjectsDrawer::openCreation()
{
    if (m_userId.isEmpty())
        return;
    const QPointer<ProjectsDrawer> self(this);
    const std::shared_ptr<ProjectActions> actions = m_providers.read(projectProvider);
    // Handed to the dialog as its creation callback. The work is spawned on the drawer, not on the
    // dialog, so the dialog may close and delete itself while the project is still being written.
    auto create = [self, actions](QString title, QStringList collaborators) {
        auto run = [](QPointer<ProjectsDrawer> self, std::shared_ptr<ProjectActions> actions, QString title,
                      QStringList collaborators) -> QCoro::Task<void> {
            // Built before the wait and replaced if addProject() throws, so a single call below
            // reports either outcome.
            QString message = createdMessage(int(collaborators.size()));
            try {
                co_await actions->addProject(title, collaborators);
            } catch (...) {
                message = QStringLiteral("프로젝트 생성에 실패했습니다.");
            }
            if (!self)
                co_return;
            showMessageBar(messageHost(self), message);
            Q_EMIT self->changeSettled();
        };
        spawn(self, run(self, actions, std::move(title), std::move(collaborators)),
              QStringLiteral("Error creating project: "));
    };
    auto *dialog = new ProjectCreationDialog(m_providers, m_userId, create, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    spawn(this, awaitDialog(dialog), QStringLiteral("Error creating project: "));
}

// Looks the project up again by id in the current list and does nothing when it is no longer
// there.
void ProjectsDrawer::openAddTodo(const QString &projectId)
{
    const AsyncValue<QList<ProjectModel>> projects = m_providers.read(projectsStreamProvider);
    if (!projects.hasValue() || m_userId.isEmpty())
        return;
    for (const ProjectModel &project : projects.value()) {
        if (project.id != projectId)
            continue;
        // The followed people are optional: while they are loading or have failed, the dialog
        // opens with an empty list.
        const AsyncValue<QList<UserProfileModel>> followed =
            m_providers.read(followUserStreamProvider(m_userId));
        spawn(this,
              AddTodoDialog::run(this, m_providers, project, m_userId, theme::appointmentPalette(),
                                 followed.hasValue() && !followed.hasError() ? followed.value()
                                                                             : QList<UserProfileModel>()),
              QStringLiteral("Error adding todo: "),
              QStringLiteral("할 일을 추가하지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
        return;
    }
}

} // namespace hl

#include "moc_projects_drawer.cpp"
