#pragma once

#include "features/accounts/models/user_profile_model.h"
#include "features/calendar/models/project_model.h"

#include <QColor>
#include <QDialog>
#include <QList>

#include <QCoroTask>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace hl {

namespace richtext {
class ImageStore;
}

class AddTodoViewModel;
class CustomLoadingIndicator;
class ProviderContainer;

// "새 할 일": adds a to-do to a project, optionally assigned to a member, optionally with a new
// appointment. Closes when the to-do is stored (or, for the appointment road, with NeedsAppointment);
// a failed write keeps it open with the reason.
class AddTodoDialog : public QDialog
{
    Q_OBJECT
public:
    enum Result { NeedsAppointment = QDialog::Accepted + 1 };

    // `images` gives the members' pictures (none: initials only).
    AddTodoDialog(std::shared_ptr<AddTodoViewModel> viewModel, QWidget *parent = nullptr,
                  richtext::ImageStore *images = nullptr);

    // The whole road: this dialog, then for a to-do with an appointment the new-appointment dialog (the
    // signed-in user's row, the followed users as co-workers, the to-do text as its title), whose save
    // stores both.
    static QCoro::Task<void> run(QWidget *parent, ProviderContainer &providers, ProjectModel project,
                                 QString userId, QList<QColor> palette,
                                 QList<UserProfileModel> followedUsers);

    AddTodoViewModel &viewModel() const { return *m_viewModel; }
    QLineEdit *textField() const { return m_text; }
    QLabel *emptyError() const { return m_emptyError; }
    // Null for a project without collaborators.
    QCheckBox *assignBox() const { return m_assign; }
    QComboBox *memberBox() const { return m_members; }
    QCheckBox *appointmentBox() const { return m_appointment; }
    QLabel *errorLabel() const { return m_error; }
    QPushButton *addButton() const { return m_add; }

private:
    void render();
    QCoro::Task<void> add();

    std::shared_ptr<AddTodoViewModel> m_viewModel;
    richtext::ImageStore *m_images;
    QLineEdit *m_text;
    QLabel *m_emptyError;
    QCheckBox *m_assign = nullptr;
    QComboBox *m_members;
    CustomLoadingIndicator *m_membersLoading;
    QCheckBox *m_appointment;
    QLabel *m_error;
    QPushButton *m_add;
    bool m_membersShown = false;
};

} // namespace hl
