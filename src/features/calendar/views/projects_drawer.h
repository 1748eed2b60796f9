#pragma once

#include "base/state/subscription.h"

#include <QSet>
#include <QWidget>

class QLabel;
class QModelIndex;
class QStackedWidget;
class QTabBar;

namespace hl {

class CustomLoadingIndicator;
class ProjectsDrawerModel;
class ProviderContainer;
class RowView;

// The calendar's side panel of projects: "진행중" with the card that creates one and the open projects
// (the default one first), each with its to-dos, and "완료" with the completed ones. It follows the
// project list while it is shown; what it changes goes through the project actions, and what fails
// says why. A project being deleted is left out until the deletion fails.
class ProjectsDrawer : public QWidget
{
    Q_OBJECT
public:
    ProjectsDrawer(ProviderContainer &providers, QWidget *parent = nullptr);

    void setSignedInUserId(const QString &userId);

    QTabBar &tabs() const { return *m_tabs; }
    RowView &inProgressView() const { return *m_inProgressView; }
    RowView &completedView() const { return *m_completedView; }
    ProjectsDrawerModel &inProgress() const { return *m_inProgress; }
    ProjectsDrawerModel &completed() const { return *m_completed; }
    // "Error: " and the list's failure, or nothing.
    QString errorText() const;

Q_SIGNALS:
    // A change asked for in the drawer has ended, written or refused.
    void changeSettled();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void render();
    void clicked(const QModelIndex &index, int part);
    void openCreation();
    void openAddTodo(const QString &projectId);

    ProviderContainer &m_providers;
    QString m_userId;
    QTabBar *m_tabs;
    QStackedWidget *m_states;
    CustomLoadingIndicator *m_loading;
    QLabel *m_error;
    QStackedWidget *m_lists;
    ProjectsDrawerModel *m_inProgress;
    ProjectsDrawerModel *m_completed;
    RowView *m_inProgressView;
    RowView *m_completedView;
    QSet<QString> m_expanded;
    QSet<QString> m_hidden;
    Subscription m_projects;
};

} // namespace hl
