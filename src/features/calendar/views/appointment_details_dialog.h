#pragma once

#include "features/calendar/models/appointment_item.h"

#include <QDialog>

class QPushButton;

namespace hl {

// "일정 확인하기": an appointment's subject, place and notes. Its creator and participants are offered
// "수정", and its creator alone "삭제", since only the creator may delete it; the dialog only reports
// the choice (as its result code) and the caller acts on it.
class AppointmentDetailsDialog : public QDialog
{
    Q_OBJECT
public:
    enum Choice { Delete = QDialog::Accepted + 1, Edit };

    // `creatorId`: who made the appointment; `userId`: the signed-in user.
    AppointmentDetailsDialog(const AppointmentItem &item, const QString &creatorId, const QString &userId,
                             QWidget *parent = nullptr);

    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *okButton() const { return m_ok; }

private:
    QPushButton *m_delete = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_ok;
};

} // namespace hl
