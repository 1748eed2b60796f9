#include "features/calendar/views/calendar_screen.h"

#include "base/async/spawn.h"
#include "base/error/error_text.h"
#include "base/state/provider_container.h"
#include "base/time/date_pattern.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/calendar/services/appointment_editor.h"
#include "features/calendar/services/google_mirror.h"
#include "features/calendar/services/sync_throttle.h"
#include "features/calendar/view_models/appointment_notice.h"
#include "features/calendar/view_models/appointment_providers.h"
#include "features/calendar/view_models/project_view_model.h"
#include "features/calendar/views/appointment_details_dialog.h"
#include "features/calendar/views/appointment_form_panel.h"
#include "features/calendar/views/appointment_palette.h"
#include "features/calendar/views/calendar_entries_model.h"
#include "features/calendar/views/calendar_header.h"
#include "features/calendar/views/follow_overlay.h"
#include "features/calendar/views/month_view.h"
#include "features/calendar/views/new_appointment_dialog.h"
#include "features/calendar/views/person_avatar.h"
#include "features/calendar/views/projects_drawer.h"
#include "features/calendar/views/time_slot_view.h"
#include "features/calendar/views/timeline_view.h"
#include "features/shell/services/notification_service.h"
#include "ui/await_dialog.h"
#include "ui/message_bar.h"
#include "ui/richtext/image_store.h"

#include <QGraphicsBlurEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hl {

namespace {

// The page opens a little before now, so what is about to start is in view.
constexpr qint64 openingLeadSeconds = 30 * 60;
constexpr int topBarHeight = 70;
constexpr int searchFieldHeight = 40;
// Of the page's width.
constexpr int drawerShare = 35;
const QString ownResourceName = QStringLiteral("나");

// A user's row colour: the same every time the page opens.
QColor resourceColourOf(const QString &userId)
{
    const QList<QColor> palette = appointmentPalette();
    return palette.at(int(qHash(userId) % size_t(palette.size())));
}

CalendarEntry entryOf(const AppointmentModel &appointment)
{
    return {.id = appointment.id.value_or(QString()),
            .subject = appointment.title,
            .start = appointment.startTime,
            .end = appointment.endTime,
            .colour = appointment.color,
            .creatorId = appointment.creatorId,
            .resourceIds = appointment.partnerId};
}

std::chrono::seconds defaultLead()
{
    return std::chrono::duration_cast<std::chrono::seconds>(NotificationService::defaultPreNotificationTime);
}

// What a new appointment stores: the signed-in user creates it, absent place and notes as empty text.
AppointmentModel newRowOf(const AppointmentItem &item, const QString &userId)
{
    AppointmentModel row;
    row.creatorId = userId;
    row.partnerId = item.resourceIds;
    row.title = item.subject;
    row.location = item.location.value_or(QString());
    row.detailContent = item.notes.value_or(QString());
    row.color = item.color;
    row.createdAt = QDateTime::currentDateTime();
    row.startTime = item.startTime;
    row.endTime = item.endTime;
    return row;
}

// What a stored change leaves to tell, on the page's message bar; nothing when all followed it.
void tell(const QPointer<CalendarScreen> &page, const QString &done, const AppointmentWrite &write)
{
    const QString notice = appointmentWriteNotice(done, write);
    if (page && !notice.isEmpty())
        showMessageBar(page, notice);
}

// The dialogs' saves throw on failure: the dialog then stays open with the user's text and says why.
// A save that went through closes the dialog, and what did not follow the row is told on the page.
QCoro::Task<void> createRow(QPointer<CalendarScreen> page, std::shared_ptr<AppointmentEditor> editor,
                            AppointmentModel row, std::chrono::seconds lead)
{
    const AppointmentWrite write = co_await editor->create(std::move(row), lead);
    tell(page, QString(), write);
}

QCoro::Task<void> editRow(QPointer<CalendarScreen> page, std::shared_ptr<AppointmentEditor> editor,
                          AppointmentModel row, AppointmentEdit edit, QString userId)
{
    const AppointmentWrite write =
        co_await editor->edit(std::move(row), std::move(edit), std::move(userId), defaultLead());
    tell(page, QStringLiteral("일정이 수정되었습니다."), write);
}

QCoro::Task<void> runNewAppointment(QPointer<CalendarScreen> page, std::shared_ptr<AppointmentEditor> editor,
                                    QDateTime start, QString userId, QList<UserProfileModel> followed,
                                    std::shared_ptr<richtext::ImageStore> images)
{
    auto *dialog = new NewAppointmentDialog(
        start, appointmentPalette(), userId,
        [page, editor, userId](AppointmentItem item, int leadSeconds) {
            return createRow(page, editor, newRowOf(item, userId), std::chrono::seconds(leadSeconds));
        },
        followed, std::nullopt, page);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->panel()->showPictures(images.get());
    co_await awaitDialog(dialog);
}

QCoro::Task<void> runEdit(QPointer<CalendarScreen> page, std::shared_ptr<AppointmentEditor> editor,
                          AppointmentModel row, QString userId, QList<UserProfileModel> followed,
                          std::shared_ptr<richtext::ImageStore> images)
{
    auto *dialog = new EditAppointmentDialog(
        AppointmentItem::fromModel(row), appointmentPalette(), userId,
        [page, editor, row, userId](AppointmentItem item) {
            return editRow(page, editor, row, AppointmentEdit::fromItem(item), userId);
        },
        followed, page);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->panel()->showPictures(images.get());
    co_await awaitDialog(dialog);
}

QCoro::Task<void> runDelete(QPointer<CalendarScreen> page, std::shared_ptr<AppointmentEditor> editor,
                            AppointmentModel row, QString userId)
{
    std::optional<AppointmentWrite> write;
    QString failure;
    try {
        write = co_await editor->remove(std::move(row), std::move(userId));
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!page)
        co_return;
    if (write)
        tell(page, QStringLiteral("일정이 삭제되었습니다."), *write);
    else
        showMessageBar(page, QStringLiteral("일정 삭제에 실패했습니다: ") + failure);
}

QCoro::Task<void> runDetails(QPointer<CalendarScreen> page, std::shared_ptr<AppointmentEditor> editor,
                             AppointmentModel row, QString userId, QList<UserProfileModel> followed,
                             std::shared_ptr<richtext::ImageStore> images)
{
    auto *dialog = new AppointmentDetailsDialog(AppointmentItem::fromModel(row), row.creatorId, userId, page);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int choice = co_await awaitDialog(dialog);
    if (!page)
        co_return;
    if (choice == AppointmentDetailsDialog::Delete)
        co_await runDelete(page, std::move(editor), std::move(row), std::move(userId));
    else if (choice == AppointmentDetailsDialog::Edit)
        co_await runEdit(page, std::move(editor), std::move(row), std::move(userId), std::move(followed),
                         std::move(images));
}

} // namespace

CalendarScreen::CalendarScreen(QWidget *parent)
    : QWidget(parent)
    , m_entries(new CalendarEntriesModel(this))
    , m_topBar(new QWidget(this))
    , m_search(new QLineEdit(m_topBar))
    , m_projectsButton(new QToolButton(m_topBar))
    , m_body(new QWidget(this))
    , m_header(new CalendarHeader(m_body))
    , m_stack(new QStackedWidget(m_body))
    , m_timeSlots(new TimeSlotView(*m_entries, m_stack))
    , m_month(new MonthView(*m_entries, m_stack))
    , m_timeline(new TimelineView(*m_entries, m_stack))
    , m_clock([] { return QDateTime::currentDateTime(); })
    , m_status(new QLabel(m_body))
{
    setObjectName(QStringLiteral("CalendarScreen"));
    m_topBar->setFixedHeight(topBarHeight);
    m_search->setObjectName(QStringLiteral("CalendarUserSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search User"));
    m_search->setFixedHeight(searchFieldHeight);
    m_search->installEventFilter(this);
    m_projectsButton->setObjectName(QStringLiteral("CalendarProjectsButton"));
    m_projectsButton->setText(QStringLiteral("☰"));
    m_projectsButton->setToolTip(QStringLiteral("프로젝트 관리"));
    m_projectsButton->setAutoRaise(true);
    auto *topLayout = new QHBoxLayout(m_topBar);
    topLayout->setContentsMargins(16, 0, 16, 0);
    topLayout->addWidget(m_search, 1);
    topLayout->addWidget(m_projectsButton);
    m_status->setObjectName(QStringLiteral("CalendarStatus"));
    m_status->setWordWrap(true);
    m_status->hide();
    m_stack->addWidget(m_timeSlots);
    m_stack->addWidget(m_month);
    m_stack->addWidget(m_timeline);
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    bodyLayout->addWidget(m_header);
    bodyLayout->addWidget(m_status);
    bodyLayout->addWidget(m_stack, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_topBar);
    layout->addWidget(m_body, 1);

    for (CalendarPane *pane : {static_cast<CalendarPane *>(m_timeSlots), static_cast<CalendarPane *>(m_month),
                               static_cast<CalendarPane *>(m_timeline)})
        forward(*pane);
    connect(m_month, &MonthView::dateActivated, this, [this](QDate date) {
        m_date = date;
        setView(CalendarViewKind::Day);
    });
    connect(m_header, &CalendarHeader::viewChosen, this, &CalendarScreen::setView);
    connect(m_header, &CalendarHeader::previousRequested, this,
            [this] { setDisplayDate(calendarSteppedDate(m_view, m_date, -1)); });
    connect(m_header, &CalendarHeader::nextRequested, this,
            [this] { setDisplayDate(calendarSteppedDate(m_view, m_date, 1)); });
    connect(m_header, &CalendarHeader::todayRequested, this, [this] { setDisplayDate(m_clock().date()); });

    m_timeSlots->setOwnerFilter(m_userId);
    m_month->setOwnerFilter(m_userId);
    const QDateTime opening = m_clock().addSecs(-openingLeadSeconds);
    m_date = opening.date();
    showPeriod();
    m_timeSlots->scrollToTime(opening.time());
    m_timeline->scrollToTime(opening);
}

CalendarScreen::CalendarScreen(ProviderContainer &providers, QWidget *parent) : CalendarScreen(parent)
{
    m_providers = &providers;
    m_drawer = new ProjectsDrawer(providers, this);
    m_drawer->hide();
    connect(m_projectsButton, &QToolButton::clicked, this, &CalendarScreen::toggleDrawer);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &query) {
        if (m_overlay)
            m_overlay->setQuery(query);
    });
    m_mirrorTrigger = new SyncThrottle(SyncThrottle::defaultWindow, this);
    connect(m_mirrorTrigger, &SyncThrottle::fired, this, &CalendarScreen::mirrorAgain);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && !m_mirroredUserId.isEmpty())
            m_mirrorTrigger->request();
    });
    // The rows' pictures arrive after the rows.
    connect(providers.read(richtext::imageStoreProvider).get(), &richtext::ImageStore::pictureChanged, this,
            &CalendarScreen::showResources);
    m_auth = providers.watch(authStateProvider, [this] { followUser(); });
    m_appointments = providers.watch(appointmentStreamProvider, [this] { showAppointments(); });
    followUser();
    showAppointments();
    const auto moved = [this](const QString &id, const QDateTime &start, const QDateTime &end,
                              const QString &) {
        moveEntry(id, start, end);
    };
    connect(this, &CalendarScreen::moveRequested, this, moved);
    connect(this, &CalendarScreen::resizeRequested, this, moved);
    connect(this, &CalendarScreen::entryClicked, this, &CalendarScreen::openDetails);
    connect(this, &CalendarScreen::newEntryRequested, this, &CalendarScreen::openNewAppointment);
}

std::optional<AppointmentModel> CalendarScreen::storedRow(const QString &id) const
{
    const AsyncValue<QList<AppointmentModel>> appointments = m_providers->read(appointmentStreamProvider);
    if (!appointments.hasValue())
        return std::nullopt;
    const QList<AppointmentModel> &rows = appointments.value();
    const auto row =
        std::find_if(rows.begin(), rows.end(), [&](const AppointmentModel &r) { return r.id == id; });
    if (row == rows.end())
        return std::nullopt;
    return *row;
}

QList<UserProfileModel> CalendarScreen::followedUsers() const
{
    if (m_userId.isEmpty())
        return {};
    const AsyncValue<QList<UserProfileModel>> users = m_providers->read(followUserStreamProvider(m_userId));
    return users.hasValue() && !users.hasError() ? users.value() : QList<UserProfileModel>();
}

void CalendarScreen::openDetails(const QString &id)
{
    const std::optional<AppointmentModel> row = storedRow(id);
    if (!row)
        return;
    spawn(runDetails(this, m_providers->read(appointmentEditorProvider), *row, m_userId, followedUsers(),
                     m_providers->read(richtext::imageStoreProvider)),
          QStringLiteral("Error showing an appointment: "));
}

void CalendarScreen::openNewAppointment(const QDateTime &start, const QString &resourceId)
{
    // New appointments go only into the user's own row.
    if (m_userId.isEmpty() || (!resourceId.isEmpty() && resourceId != m_userId))
        return;
    spawn(runNewAppointment(this, m_providers->read(appointmentEditorProvider), start, m_userId,
                            followedUsers(), m_providers->read(richtext::imageStoreProvider)),
          QStringLiteral("Error saving appointment: "));
}

void CalendarScreen::moveEntry(const QString &id, const QDateTime &start, const QDateTime &end)
{
    const std::optional<AppointmentModel> row = storedRow(id);
    if (!row)
        return;
    auto run = [](QPointer<CalendarScreen> self, std::shared_ptr<AppointmentEditor> editor,
                  AppointmentModel row, QDateTime start, QDateTime end, QString userId) -> QCoro::Task<void> {
        std::optional<AppointmentWrite> write;
        QString failure;
        try {
            write = co_await editor->move(std::move(row), start, end, std::move(userId), defaultLead());
        } catch (...) {
            failure = errorText(std::current_exception());
        }
        if (!self)
            co_return;
        if (write) {
            tell(self, QString(), *write);
            co_return;
        }
        // The stored row did not move; the views show it where it is and say why.
        self->m_status->setText(QStringLiteral("일정을 옮기지 못했습니다: ") + failure);
        self->m_status->show();
    };
    spawn(run(this, m_providers->read(appointmentEditorProvider), *row, start, end, m_userId),
          QStringLiteral("Error moving an appointment: "));
}

void CalendarScreen::followUser()
{
    const AsyncValue<std::optional<backend::User>> auth = m_providers->read(authStateProvider);
    const std::optional<backend::User> user =
        auth.hasValue() && !auth.hasError() ? auth.value() : std::optional<backend::User>();
    const QString userId = user ? user->id() : QString();
    if (userId != m_followsOf) {
        m_followsOf = userId;
        m_followed = userId.isEmpty()
                         ? Subscription()
                         : m_providers->watch(followUserStreamProvider(userId), [this] { showResources(); });
        m_ownProfile = userId.isEmpty()
                           ? Subscription()
                           : m_providers->watch(userProfileProvider(userId), [this] { showResources(); });
        if (m_overlay && m_overlay->userId() != userId) {
            m_body->setGraphicsEffect(nullptr);
            delete m_overlay;
        }
    }
    const bool newUser = userId != m_userId;
    setSignedInUserId(userId);
    m_drawer->setSignedInUserId(userId);
    showResources();
    startMirror();
    if (newUser && !userId.isEmpty())
        spawn(m_providers->read(projectProvider)->ensureDefaultProject(),
              QStringLiteral("Error creating project: "));
}

void CalendarScreen::showResources()
{
    if (m_userId.isEmpty()) {
        m_timeline->setResources({});
        return;
    }
    richtext::ImageStore *images = m_providers->read(richtext::imageStoreProvider).get();
    const AsyncValue<UserProfileModel> own = m_providers->read(userProfileProvider(m_userId));
    QList<CalendarResource> resources{
        {.id = m_userId,
         .displayName = ownResourceName,
         .colour = resourceColourOf(m_userId),
         .avatar = own.hasValue() && !own.hasError() ? readyAvatar(images, own.value()) : QImage()}};
    for (const UserProfileModel &user : followedUsers())
        resources.append({.id = user.id,
                          .displayName = user.userName,
                          .colour = resourceColourOf(user.id),
                          .avatar = readyAvatar(images, user)});
    m_timeline->setResources(resources);
}

FollowOverlay *CalendarScreen::followOverlay() const
{
    return m_overlay && m_overlay->isVisible() ? m_overlay.data() : nullptr;
}

void CalendarScreen::toggleSearch()
{
    if (!m_providers || m_userId.isEmpty())
        return;
    if (!m_overlay) {
        m_overlay = new FollowOverlay(*m_providers, m_userId, this);
        m_overlay->hide();
        connect(m_overlay, &FollowOverlay::closeRequested, this, &CalendarScreen::toggleSearch);
    }
    const bool open = !m_overlay->isVisible();
    if (open) {
        m_overlay->setQuery(m_search->text());
        placeOverlay();
        m_overlay->raise();
        auto *blur = new QGraphicsBlurEffect(m_body);
        blur->setBlurRadius(8);
        m_body->setGraphicsEffect(blur);
    } else {
        m_body->setGraphicsEffect(nullptr);
    }
    m_overlay->setVisible(open);
}

void CalendarScreen::placeOverlay()
{
    if (m_overlay)
        m_overlay->setGeometry(m_body->geometry());
    if (m_drawer) {
        const QRect body = m_body->geometry();
        const int drawerWidth = width() * drawerShare / 100;
        m_drawer->setGeometry(body.right() - drawerWidth + 1, body.top(), drawerWidth, body.height());
    }
}

void CalendarScreen::toggleDrawer()
{
    if (!m_drawer)
        return;
    placeOverlay();
    m_drawer->setVisible(!m_drawer->isVisible());
    m_drawer->raise();
}

void CalendarScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlay();
}

bool CalendarScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Every press into the search field opens or closes the users; typing only changes the query.
    if (watched == m_search && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        toggleSearch();
    return QWidget::eventFilter(watched, event);
}

void CalendarScreen::startMirror()
{
    // Once per user; later passes come with the page or the application coming back.
    if (m_userId.isEmpty() || m_userId == m_mirroredUserId)
        return;
    m_mirroredUserId = m_userId;
    m_mirrorTrigger->request();
}

void CalendarScreen::mirrorAgain()
{
    // The profile is read each time, so switching the link off in the settings stops the passes.
    if (m_userId.isEmpty())
        return;
    spawn(startGoogleMirror(*m_providers, m_userId), QStringLiteral("Error syncing with Google Calendar: "));
}

void CalendarScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_hidden)
        return;
    m_hidden = false;
    if (m_mirrorTrigger && !m_mirroredUserId.isEmpty())
        m_mirrorTrigger->request();
}

void CalendarScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_hidden = true;
}

void CalendarScreen::showAppointments()
{
    const AsyncValue<QList<AppointmentModel>> appointments = m_providers->read(appointmentStreamProvider);
    if (appointments.hasError()) {
        m_status->setText(QStringLiteral("일정을 불러오지 못했습니다: ") + appointments.errorText());
        m_status->show();
        return;
    }
    m_status->clear();
    m_status->hide();
    if (!appointments.hasValue())
        return;
    QList<CalendarEntry> entries;
    for (const AppointmentModel &appointment : appointments.value())
        entries.append(entryOf(appointment));
    m_entries->setRows(std::move(entries));
}

QString CalendarScreen::statusText() const
{
    return m_status->text();
}

void CalendarScreen::forward(CalendarPane &pane)
{
    connect(&pane, &CalendarPane::entryClicked, this, &CalendarScreen::entryClicked);
    connect(&pane, &CalendarPane::newEntryRequested, this, &CalendarScreen::newEntryRequested);
    connect(&pane, &CalendarPane::moveRequested, this, &CalendarScreen::moveRequested);
    connect(&pane, &CalendarPane::resizeRequested, this, &CalendarScreen::resizeRequested);
}

void CalendarScreen::setResources(const QList<CalendarResource> &resources)
{
    m_timeline->setResources(resources);
}

void CalendarScreen::setSignedInUserId(const QString &userId)
{
    m_userId = userId;
    m_timeSlots->setOwnerFilter(userId);
    m_month->setOwnerFilter(userId);
}

void CalendarScreen::setClock(CalendarPane::Clock clock)
{
    m_clock = clock;
    m_timeSlots->setClock(clock);
    m_month->setClock(clock);
    m_timeline->setClock(clock);
}

void CalendarScreen::setView(CalendarViewKind kind)
{
    const bool changed = kind != m_view;
    m_view = kind;
    showPeriod();
    if (changed)
        Q_EMIT viewChanged(kind);
}

void CalendarScreen::setDisplayDate(QDate date)
{
    m_date = date;
    showPeriod();
}

CalendarPane &CalendarScreen::currentPane() const
{
    return *static_cast<CalendarPane *>(m_stack->currentWidget());
}

void CalendarScreen::showPeriod()
{
    const QDate first = calendarPeriodStart(m_view, m_date);
    const int days = calendarPeriodDays(m_view, m_date);
    switch (m_view) {
    case CalendarViewKind::Day:
    case CalendarViewKind::Week:
    case CalendarViewKind::WorkWeek:
        m_timeSlots->setDays(first, days);
        m_stack->setCurrentWidget(m_timeSlots);
        break;
    case CalendarViewKind::Month:
        m_month->setMonth(m_date);
        m_stack->setCurrentWidget(m_month);
        break;
    case CalendarViewKind::TimelineWeek:
    case CalendarViewKind::TimelineMonth:
        m_timeline->setDays(first, days);
        m_stack->setCurrentWidget(m_timeline);
        break;
    }
    m_header->setView(m_view);
    m_header->setTitle(formatDatePattern(QDateTime(m_date, QTime(0, 0)), u"MMMM yyyy"));
}

} // namespace hl
