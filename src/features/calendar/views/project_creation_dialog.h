#pragma once

#include "features/calendar/view_models/project_creation_view_model.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace hl {

namespace richtext {
class ImageStore;
}

class CustomLoadingIndicator;

// "새 프로젝트 생성", then "협업자 선택": asks for a project's title and collaborators and hands both to
// the creation callback when "생성" is pressed. Writes nothing itself.
class ProjectCreationDialog : public QDialog
{
    Q_OBJECT
public:
    ProjectCreationDialog(ProviderContainer &providers, QString userId,
                          ProjectCreationViewModel::Create onCreate, QWidget *parent = nullptr);

    ProjectCreationViewModel &viewModel() { return m_viewModel; }
    QLineEdit *titleField() const { return m_title; }
    QLineEdit *searchField() const { return m_search; }
    // One row per shown user, checked when chosen; the row's data is the user id.
    QListWidget *userList() const { return m_users; }
    QLabel *summary() const { return m_summary; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *nextButton() const { return m_next; }

private:
    void render();
    void renderUsers();

    ProjectCreationViewModel m_viewModel;
    std::shared_ptr<richtext::ImageStore> m_images;
    QLabel *m_heading;
    QStackedWidget *m_steps;
    QLineEdit *m_title;
    QLineEdit *m_search;
    QStackedWidget *m_userStates;
    CustomLoadingIndicator *m_loading;
    QLabel *m_loadError;
    QListWidget *m_users;
    QLabel *m_summary;
    QPushButton *m_back;
    QPushButton *m_next;
};

} // namespace hl
