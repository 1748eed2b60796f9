#pragma once

#include "features/accounts/models/user_profile_model.h"
#include "features/calendar/view_models/appointment_form.h"

#include <QDialog>

class QComboBox;
class QPushButton;

namespace hl {

class AppointmentFormPanel;

// "새로운 일정잡기": sets up a new appointment and hands it, with the reminder lead time, to the save
// action; it closes once the save went through, and stays open with the reason when it is refused or
// fails.
class NewAppointmentDialog : public QDialog
{
    Q_OBJECT
public:
    NewAppointmentDialog(QDateTime start, QList<QColor> palette, QString resourceUserId,
                         NewAppointmentViewModel::Save save, const QList<UserProfileModel> &followedUsers,
                         std::optional<QString> initialTitle = std::nullopt, QWidget *parent = nullptr);
    ~NewAppointmentDialog() override;

    NewAppointmentViewModel &viewModel() { return m_viewModel; }
    AppointmentFormPanel *panel() const { return m_panel; }
    QComboBox *reminderBox() const { return m_reminder; }
    QPushButton *saveButton() const { return m_saveButton; }

private:
    NewAppointmentViewModel m_viewModel;
    AppointmentFormPanel *m_panel;
    QComboBox *m_reminder;
    QPushButton *m_saveButton;
};

// "일정 수정하기": changes an appointment and hands the edited one to the save action, closing once it
// went through.
class EditAppointmentDialog : public QDialog
{
    Q_OBJECT
public:
    EditAppointmentDialog(AppointmentItem item, QList<QColor> palette, QString userId,
                          EditAppointmentViewModel::Save save, const QList<UserProfileModel> &users,
                          QWidget *parent = nullptr);
    ~EditAppointmentDialog() override;

    EditAppointmentViewModel &viewModel() { return m_viewModel; }
    AppointmentFormPanel *panel() const { return m_panel; }
    QPushButton *saveButton() const { return m_saveButton; }

private:
    EditAppointmentViewModel m_viewModel;
    AppointmentFormPanel *m_panel;
    QPushButton *m_saveButton;
};

} // namespace hl
