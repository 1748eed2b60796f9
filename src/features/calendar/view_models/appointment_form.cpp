/*
 * Holds the values the appointment dialogs edit and runs their save. The base class stores the
 * fields, and each derived form builds its AppointmentItem in item(). save() passes a callback to
 * submit(), which checks the form through problem(), runs the write and keeps any error text. Both
 * the check and the write use item(), so the defaults it fills in count for both.
 */
#include "features/calendar/view_models/appointment_form.h"

#include "base/error/error_text.h"

#include <QPointer>

#include <exception>

namespace hl {

namespace {

constexpr int hourSecs = 3600;

} // namespace

const QList<int> &AppointmentForm::leadTimes()
{
    static const QList<int> seconds{1800, 600, 300};
    return seconds;
}

// m_color is declared before m_colors and so is set first, while the palette has not yet been
// moved from. An empty palette gives an invalid QColor.
AppointmentForm::AppointmentForm(QList<QColor> palette, QObject *parent)
    : QObject(parent), m_color(palette.value(0)), m_colors(std::move(palette))
{
}

void AppointmentForm::setStart(const QDateTime &start)
{
    m_start = start;
    // The former length is not kept: moving a 09:00 to 12:00 appointment to 14:00 makes it end at
    // 15:00.
    m_end = start.addSecs(hourSecs);
    Q_EMIT changed();
}

void AppointmentForm::setEnd(const QDateTime &end)
{
    m_end = end;
    Q_EMIT changed();
}

void AppointmentForm::setTitle(const QString &title)
{
    m_title = title;
    Q_EMIT changed();
}

void AppointmentForm::setPlace(const QString &place)
{
    m_place = place;
    Q_EMIT changed();
}

void AppointmentForm::setDetails(const QString &details)
{
    m_details = details;
    Q_EMIT changed();
}

void AppointmentForm::setColor(const QColor &color)
{
    m_color = color;
    Q_EMIT changed();
}

void AppointmentForm::setCoWorker(const std::optional<QString> &userId)
{
    m_coWorker = userId;
    Q_EMIT changed();
}

std::optional<QString> AppointmentForm::problem() const
{
    // A title that was never set is checked as item() fills it in: "New Appointment" in a new
    // form, empty text in an edit.
    const AppointmentItem shown = item();
    return appointmentProblem(shown.subject, shown.startTime, shown.endTime);
}

QCoro::Task<bool> AppointmentForm::submit(std::function<QCoro::Task<void>()> write)
{
    // A second save during a running one is turned away here, so a double click does not write
    // twice. The error text stays as it was.
    if (m_saving)
        co_return false;
    if (const std::optional<QString> refused = problem()) {
        m_error = *refused;
        Q_EMIT changed();
        co_return false;
    }
    // Raised before the first wait, so the guard above already holds while the write is under way.
    m_saving = true;
    m_error.clear();
    Q_EMIT changed();
    const QPointer<AppointmentForm> self(this);
    QString failure;
    try {
        co_await write();
    } catch (const std::exception &) {
        failure = hl::errorText(std::current_exception());
    }
    // The form may have been destroyed during the write, so no member may be touched. False here
    // does not mean that the write failed.
    if (!self)
        co_return false;
    m_error = failure;
    m_saving = false;
    Q_EMIT changed();
    co_return m_error.isEmpty();
}

void AppointmentForm::addColor(const QColor &color)
{
    if (!m_colors.contains(color))
        m_colors.append(color);
}

NewAppointmentViewModel::NewAppointmentViewModel(QDateTime start, QList<QColor> palette,
                                                 QString resourceUserId, std::optional<QString> initialTitle,
                                                 Save save, QObject *parent)
    : AppointmentForm(std::move(palette), parent)
    , m_resourceUserId(std::move(resourceUserId))
    , m_leadSeconds(leadTimes().first())
    , m_save(std::move(save))
{
    // Set directly, so construction emits no changed(). Without an initial title the field stays
    // unset and item() supplies the default.
    m_start = start;
    m_end = start.addSecs(hourSecs);
    m_title = std::move(initialTitle);
}

void NewAppointmentViewModel::setLeadSeconds(int seconds)
{
    m_leadSeconds = seconds;
    Q_EMIT changed();
}

AppointmentItem NewAppointmentViewModel::item() const
{
    QStringList resourceIds{m_resourceUserId};
    // A co-worker who is also the row's user is left out, so that id is not listed twice.
    if (m_coWorker && *m_coWorker != m_resourceUserId)
        resourceIds.append(*m_coWorker);
    return AppointmentItem{.id = std::nullopt,
                           .subject = m_title.value_or(QStringLiteral("New Appointment")),
                           .startTime = m_start,
                           .endTime = m_end,
                           .color = m_color,
                           .location = m_place,
                           .notes = m_details,
                           .resourceIds = resourceIds};
}

QCoro::Task<bool> NewAppointmentViewModel::save()
{
    // The callback runs only after the check has passed, and item() is built at that moment.
    return submit([this] { return m_save(item(), m_leadSeconds); });
}

// The participants are copied from m_original, since the parameter has already been moved from.
// This relies on m_original being declared before m_resourceIds.
EditAppointmentViewModel::EditAppointmentViewModel(AppointmentItem original, QList<QColor> palette,
                                                   QString userId, Save save, QObject *parent)
    : AppointmentForm(std::move(palette), parent)
    , m_original(std::move(original))
    , m_userId(std::move(userId))
    , m_resourceIds(m_original.resourceIds)
    , m_save(std::move(save))
{
    m_start = m_original.startTime;
    m_end = m_original.endTime;
    m_title = m_original.subject;
    m_place = m_original.location;
    m_details = m_original.notes;
    // An imported or older colour is kept, not moved to the nearest palette colour.
    m_color = m_original.color;
    addColor(m_original.color);
    // The second participant is treated as the co-worker; the first keeps its place.
    if (m_resourceIds.size() >= 2)
        m_coWorker = m_resourceIds.at(1);
}

// Rebuilds the list as the first participant, the chosen co-worker, then the entries from index 2
// on. With a, b, c, choosing d gives a, d, c, and choosing c gives a, c without repeating it.
void EditAppointmentViewModel::setCoWorker(const std::optional<QString> &userId)
{
    const QString first = m_resourceIds.value(0, m_userId);
    QStringList others = m_resourceIds.mid(2);
    QStringList ids{first};
    if (userId && *userId != first) {
        ids.append(*userId);
        others.removeAll(*userId);
    }
    m_resourceIds = ids + others;
    // Called last because it emits changed(): a listener that reads item() then sees the new
    // participants.
    AppointmentForm::setCoWorker(userId);
}

AppointmentItem EditAppointmentViewModel::item() const
{
    return AppointmentItem{.id = m_original.id,
                           .subject = m_title.value_or(QString()),
                           .startTime = m_start,
                           .endTime = m_end,
                           .color = m_color,
                           .location = m_place,
                           .notes = m_details,
                           .resourceIds = m_resourceIds};
}

QCoro::Task<bool> EditAppointmentViewModel::save()
{
    return submit([this] { return m_save(item()); });
}

bool takesPart(const AppointmentItem &item, const QString &userId)
{
    // An empty user id takes part in nothing, even if the list holds an empty entry.
    return !userId.isEmpty() && item.resourceIds.contains(userId);
}

} // namespace hl

#include "moc_appointment_form.cpp"
