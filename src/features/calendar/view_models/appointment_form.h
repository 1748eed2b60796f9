#pragma once

#include "features/calendar/models/appointment_item.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace hl {

// What the new and the edit appointment dialogs hold while the user fills them in, and their save:
// the form is refused with a message (empty subject, end before start) instead of handed on, and a
// save that fails keeps the form and says why.
class AppointmentForm : public QObject
{
    Q_OBJECT
public:
    // The reminder lead times offered, in seconds, first the default.
    static const QList<int> &leadTimes();

    QDateTime startTime() const { return m_start; }
    QDateTime endTime() const { return m_end; }
    // A start moves the end to one hour after it; an end leaves the start alone.
    void setStart(const QDateTime &start);
    void setEnd(const QDateTime &end);
    std::optional<QString> title() const { return m_title; }
    void setTitle(const QString &title);
    std::optional<QString> place() const { return m_place; }
    void setPlace(const QString &place);
    std::optional<QString> details() const { return m_details; }
    void setDetails(const QString &details);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    // The colours offered: the palette, and a colour of the appointment that is not in it, kept as it is.
    QList<QColor> colors() const { return m_colors; }
    std::optional<QString> coWorker() const { return m_coWorker; }
    virtual void setCoWorker(const std::optional<QString> &userId);

    // Why "저장" is refused now, or none.
    std::optional<QString> problem() const;
    // The message of the last refused or failed save; empty after a save went through.
    QString errorText() const { return m_error; }
    bool isSaving() const { return m_saving; }

    // The appointment the form describes.
    virtual AppointmentItem item() const = 0;

Q_SIGNALS:
    void changed();

protected:
    AppointmentForm(QList<QColor> palette, QObject *parent);

    // Checks the form, then runs `write`; true when it went through. A refusal or failure is kept as
    // the error text, and the form is left as it was.
    QCoro::Task<bool> submit(std::function<QCoro::Task<void>()> write);
    void addColor(const QColor &color);

    QDateTime m_start;
    QDateTime m_end;
    std::optional<QString> m_title;
    std::optional<QString> m_place;
    std::optional<QString> m_details;
    QColor m_color;
    std::optional<QString> m_coWorker;

private:
    QList<QColor> m_colors;
    QString m_error;
    bool m_saving = false;
};

// A new appointment: starts at the given time for one hour, in the palette's first colour, with a
// reminder 30 minutes ahead; its participants are the calendar row's user and the chosen co-worker.
class NewAppointmentViewModel : public AppointmentForm
{
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<void>(AppointmentItem item, int leadSeconds)>;

    NewAppointmentViewModel(QDateTime start, QList<QColor> palette, QString resourceUserId,
                            std::optional<QString> initialTitle, Save save, QObject *parent = nullptr);

    int leadSeconds() const { return m_leadSeconds; }
    void setLeadSeconds(int seconds);

    AppointmentItem item() const override;
    QCoro::Task<bool> save();

private:
    QString m_resourceUserId;
    int m_leadSeconds;
    Save m_save;
};

// An edit of a stored appointment. Its colour stays as it is unless the user picks another, and
// choosing a co-worker replaces only the co-worker: every other participant stays.
class EditAppointmentViewModel : public AppointmentForm
{
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<void>(AppointmentItem item)>;

    // `userId`: the signed-in user, who becomes the first participant of an appointment without any.
    EditAppointmentViewModel(AppointmentItem original, QList<QColor> palette, QString userId, Save save,
                             QObject *parent = nullptr);

    void setCoWorker(const std::optional<QString> &userId) override;
    AppointmentItem item() const override;
    QCoro::Task<bool> save();

private:
    AppointmentItem m_original;
    QString m_userId;
    QStringList m_resourceIds;
    Save m_save;
};

// Whether the signed-in user is among an appointment's participants, and so is offered to change it.
bool takesPart(const AppointmentItem &item, const QString &userId);

} // namespace hl
