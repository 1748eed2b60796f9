#pragma once

#include "features/accounts/models/user_profile_model.h"

#include <QList>
#include <QString>
#include <QWidget>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace hl {

namespace richtext {
class ImageStore;
}

class AppointmentForm;

// The fields both appointment dialogs share: the time row with its pickers, subject, place, details,
// the co-worker among the followed users, the colour, and the form's refusal or failure in red.
class AppointmentFormPanel : public QWidget
{
    Q_OBJECT
public:
    // `startLabel`/`endLabel` open the time row ("시작: " / "종료: ").
    AppointmentFormPanel(AppointmentForm &form, const QList<UserProfileModel> &coWorkers,
                         const QString &startLabel, const QString &endLabel, QWidget *parent = nullptr);

    // Adds a row right above the colour.
    void insertAboveColor(const QString &label, QWidget *field);
    // Shows the co-workers' pictures from `images` (initials until then, and without).
    void showPictures(richtext::ImageStore *images);

    QLineEdit *titleField() const { return m_title; }
    QLineEdit *placeField() const { return m_place; }
    QPlainTextEdit *detailsField() const { return m_details; }
    QComboBox *coWorkerBox() const { return m_coWorker; }
    QComboBox *colorBox() const { return m_color; }
    QToolButton *startButton() const { return m_startButton; }
    QToolButton *endButton() const { return m_endButton; }
    QLabel *startText() const { return m_startText; }
    QLabel *endText() const { return m_endText; }
    QLabel *errorLabel() const { return m_error; }

private:
    void render();
    void pickStart();
    void pickEnd();

    AppointmentForm &m_form;
    QList<UserProfileModel> m_coWorkers;
    QLabel *m_startText;
    QLabel *m_endText;
    QToolButton *m_startButton;
    QToolButton *m_endButton;
    QLineEdit *m_title;
    QLineEdit *m_place;
    QPlainTextEdit *m_details;
    QComboBox *m_coWorker;
    QComboBox *m_color;
    QLabel *m_error;
    QFormLayout *m_fields;
};

} // namespace hl
