/*
 * Puts the calendar page together: a top bar with the user search, a header, and a stack of
 * day/week, month and timeline panes that share one entries model. Changes of view or date set
 * m_view and m_date and then go through showPeriod, which passes them to the fitting pane. Pane
 * signals are forwarded as the screen's own, and when the screen has providers it answers them
 * with dialogs and view model calls. Results return through the view model's signals, which refill
 * the entries model, the timeline's rows and the status line.
 */
#include "features/calendar/views/calendar_screen.h"

#include "base/state/provider_container.h"
#include "base/time/date_pattern.h"
#include "features/calendar/view_models/calendar_view_model.h"
#include "features/calendar/views/appointment_details_dialog.h"
#include "features/calendar/views/appointment_form_panel.h"
#include "features/calendar/views/calendar_entries_model.h"
#include "features/calendar/views/calendar_header.h"
#include "features/calendar/views/follow_overlay.h"
#include "features/calendar/views/month_view.h"
#include "features/calendar/views/new_appointment_dialog.h"
#include "features/calendar/views/person_avatar.h"
#include "features/calendar/views/projects_drawer.h"
#include "features/calendar/views/resource_colour.h"
#include "features/calendar/views/time_slot_view.h"
#include "features/calendar/views/timeline_view.h"
#include "ui/await_dialog.h"
#include "ui/message_bar.h"
#include "ui/richtext/image_store.h"
#include "ui/spawn_shown.h"
#include "ui/theme_palettes.h"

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

// The partner ids become the resource ids against which a pane's owner filter is matched. An
// appointment without an id gives an entry with an empty one.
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

// The dialogs' saves throw on failure: the dialog then stays open with the user's text and says why.
QCoro::Task<void> createAppointment(QPointer<CalendarViewModel> viewModel, AppointmentItem item,
                                    int leadSeconds)
{
    if (viewModel)
        co_await viewModel->create(std::move(item), std::chrono::seconds(leadSeconds));
}

QCoro::Task<void> editAppointment(QPointer<CalendarViewModel> viewModel, AppointmentModel row,
                                  AppointmentItem item)
{
    if (viewModel)
        co_await viewModel->edit(std::move(row), std::move(item));
}

QCoro::Task<void> runNewAppointment(QPointer<CalendarScreen> page, QPointer<CalendarViewModel> viewModel,
                                    QDateTime start, std::shared_ptr<richtext::ImageStore> images)
{
    auto *dialog = new NewAppointmentDialog(
        start, theme::appointmentPalette(), viewModel->userId(),
        [viewModel](AppointmentItem item, int leadSeconds) {
            return createAppointment(viewModel, std::move(item), leadSeconds);
        },
        viewModel->followedUsers(), std::nullopt, page);
    // The dialog deletes itself when closed, so it is not touched again after the wait.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The panel gets a plain pointer; the shared pointer in this coroutine's frame keeps the store
    // alive while the dialog is awaited.
    dialog->panel()->showPictures(images.get());
    co_await awaitDialog(dialog);
}

QCoro::Task<void> runEdit(QPointer<CalendarScreen> page, QPointer<CalendarViewModel> viewModel,
                          AppointmentModel row, std::shared_ptr<richtext::ImageStore> images)
{
    auto *dialog = new EditAppointmentDialog(
        AppointmentItem::fromModel(row), theme::appointmentPalette(), viewModel->userId(),
        [viewModel, row](AppointmentItem item) { return editAppointment(viewModel, row, std::move(item)); },
        viewModel->followedUsers(), page);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->panel()->showPictures(images.get());
    co_await awaitDialog(dialog);
}

QCoro::Task<void> runDetails(QPointer<CalendarScreen> page, QPointer<CalendarViewModel> viewModel,
                             AppointmentModel row, std::shared_ptr<richtext::ImageStore> images)
{
    auto *dialog = new AppointmentDetailsDialog(AppointmentItem::fromModel(row), row.creatorId,
                                                viewModel->userId(), page);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int choice = co_await awaitDialog(dialog);
    // The page or the view model may have been destroyed while the dialog was open, so both are
    // checked before the choice is acted on.
    if (!page || !viewModel)
        co_return;
    if (choice == AppointmentDetailsDialog::Delete)
        co_await viewModel->remove(std::move(row));
    else if (choice == AppointmentDetailsDialog::Edit)
        co_await runEdit(page, viewModel, std::move(row), std::move(images));
}

} // namespace

// Builds the widgets and the wiring that need no data source. Slots such as openDetails,
// followUser and showAppointments use m_viewModel without a check, which holds because only the
// constructor with providers connects them.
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
    // QLineEdit has no signal for a mouse press, so eventFilter watches for it.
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

    // The three panes forward the same signals, so whoever listens to the screen need not know
    // which pane is in front.
    for (CalendarPane *pane : {static_cast<CalendarPane *>(m_timeSlots), static_cast<CalendarPane *>(m_month),
                               static_cast<CalendarPane *>(m_timeline)})
        forward(*pane);
    connect(m_month, &MonthView::dateActivated, this, [this](QDate date) {
        // The date is set first because setView() shows the period around m_date; the other way
        // round, the day view would open on the old date.
        m_date = date;
        setView(CalendarViewKind::Day);
    });
    connect(m_header, &CalendarHeader::viewChosen, this, &CalendarScreen::setView);
    connect(m_header, &CalendarHeader::previousRequested, this,
            [this] { setDisplayDate(calendarSteppedDate(m_view, m_date, -1)); });
    connect(m_header, &CalendarHeader::nextRequested, this,
            [this] { setDisplayDate(calendarSteppedDate(m_view, m_date, 1)); });
    // The clock is read at the click and not captured, so one set later through setClock() counts
    // here too.
    connect(m_header, &CalendarHeader::todayRequested, this, [this] { setDisplayDate(m_clock().date()); });

    // An empty user id makes these panes show nothing, whereas an unset filter would show
    // everyone's appointments. The timeline gets no owner filter because it has a row for each
    // resource.
    m_timeSlots->setOwnerFilter(m_userId);
    m_month->setOwnerFilter(m_userId);
    // Date and time are both taken from the moment half an hour back: opened at 14:00 the page
    // scrolls to 13:30, and opened at 00:10 it shows the day before at 23:40.
    const QDateTime opening = m_clock().addSecs(-openingLeadSeconds);
    m_date = opening.date();
    // The panes are given their days before they are scrolled to a time within them.
    showPeriod();
    m_timeSlots->scrollToTime(opening.time());
    m_timeline->scrollToTime(opening);
}

CalendarScreen::CalendarScreen(ProviderContainer &providers, QWidget *parent) : CalendarScreen(parent)
{
    m_providers = &providers;
    m_viewModel = new CalendarViewModel(providers, this);
    m_drawer = new ProjectsDrawer(providers, this);
    m_drawer->hide();
    connect(m_projectsButton, &QToolButton::clicked, this, &CalendarScreen::toggleDrawer);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &query) {
        // The overlay is created at the first press into the search field. Text typed before that
        // is not lost, since toggleSearch() passes the field's text on when it opens the overlay.
        if (m_overlay)
            m_overlay->setQuery(query);
    });
    // A return of the application to the foreground makes the same request as showEvent() does
    // when a hidden page is shown again.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_viewModel->requestMirror();
    });
    // The rows' pictures arrive after the rows.
    connect(providers.read(richtext::imageStoreProvider).get(), &richtext::ImageStore::pictureChanged, this,
            &CalendarScreen::showResources);
    connect(m_viewModel, &CalendarViewModel::userChanged, this, &CalendarScreen::followUser);
    connect(m_viewModel, &CalendarViewModel::peopleChanged, this, &CalendarScreen::showResources);
    connect(m_viewModel, &CalendarViewModel::appointmentsChanged, this, &CalendarScreen::showAppointments);
    connect(m_viewModel, &CalendarViewModel::statusChanged, this, &CalendarScreen::showStatus);
    connect(m_viewModel, &CalendarViewModel::noticeRequested, this,
            [this](const Notice &notice) { showNotice(this, notice); });
    // Signals tell only of later changes, so what the view model already holds is fetched once
    // here.
    followUser();
    showAppointments();
    showStatus();
    // Moves and resizes both come down to a new start and end. The resource row is ignored, so
    // dropping an appointment in another timeline row changes its times but not whose it is.
    const auto moved = [this](const QString &id, const QDateTime &start, const QDateTime &end,
                              const QString &) {
        moveEntry(id, start, end);
    };
    // These are the screen's own signals, fed by the panes through forward(), so one connection
    // serves all three views.
    connect(this, &CalendarScreen::moveRequested, this, moved);
    connect(this, &CalendarScreen::resizeRequested, this, moved);
    connect(this, &CalendarScreen::entryClicked, this, &CalendarScreen::openDetails);
    connect(this, &CalendarScreen::newEntryRequested, this, &CalendarScreen::openNewAppointment);
}

void CalendarScreen::openDetails(const QString &id)
{
    // The id may belong to an appointment that is no longer stored, in which case the click does
    // nothing. Otherwise the dialog works on a copy of the row.
    const std::optional<AppointmentModel> row = m_viewModel->storedRow(id);
    if (!row)
        return;
    spawn(this, runDetails(this, m_viewModel, *row, m_providers->read(richtext::imageStoreProvider)),
          QStringLiteral("Error showing an appointment: "),
          QStringLiteral("일정을 수정하거나 삭제하지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
}

void CalendarScreen::openNewAppointment(const QDateTime &start, const QString &resourceId)
{
    // The timeline can be clicked in other users' rows too, so the view model decides whether the
    // row takes new appointments before a dialog opens.
    if (!m_viewModel->takesNewAppointmentsIn(resourceId))
        return;
    spawn(this, runNewAppointment(this, m_viewModel, start, m_providers->read(richtext::imageStoreProvider)),
          QStringLiteral("Error saving appointment: "),
          QStringLiteral("일정을 저장하지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
}

void CalendarScreen::moveEntry(const QString &id, const QDateTime &start, const QDateTime &end)
{
    // The entries model is not touched here. The tile keeps its old times until
    // appointmentsChanged brings the new ones.
    spawn(this, m_viewModel->move(id, start, end), QStringLiteral("Error moving an appointment: "));
}

void CalendarScreen::followUser()
{
    const QString userId = m_viewModel->userId();
    // An overlay is made for one user id and cannot outlive a change of user. The blur is removed
    // with it, because an open overlay would otherwise leave the body blurred, and the next
    // toggleSearch() makes a new one.
    if (m_overlay && m_overlay->userId() != userId) {
        m_body->setGraphicsEffect(nullptr);
        delete m_overlay;
    }
    // Must come before showResources(), which reads m_userId.
    setSignedInUserId(userId);
    m_drawer->setSignedInUserId(userId);
    showResources();
}

void CalendarScreen::showResources()
{
    // Without a signed-in user the timeline has no rows at all, not even an own one.
    if (m_userId.isEmpty()) {
        m_timeline->setResources({});
        return;
    }
    richtext::ImageStore *images = m_providers->read(richtext::imageStoreProvider).get();
    const std::optional<UserProfileModel> own = m_viewModel->ownProfile();
    // The signed-in user's row comes first and is there even before the profile has loaded, with
    // an empty picture until then. Followed users come after it in the view model's order.
    QList<CalendarResource> resources{{.id = m_userId,
                                       .displayName = ownResourceName,
                                       .colour = resourceColourOf(m_userId),
                                       .avatar = own ? readyAvatar(images, *own) : QImage()}};
    for (const UserProfileModel &user : m_viewModel->followedUsers())
        resources.append({.id = user.id,
                          .displayName = user.userName,
                          .colour = resourceColourOf(user.id),
                          .avatar = readyAvatar(images, user)});
    // The whole list is rebuilt on each call, so a picture that arrives later needs no search for
    // its row.
    m_timeline->setResources(resources);
}

FollowOverlay *CalendarScreen::followOverlay() const
{
    // A closed overlay is kept for the next opening, so its existence alone does not mean that it
    // is open.
    return m_overlay && m_overlay->isVisible() ? m_overlay.data() : nullptr;
}

// Opens the user search over the body or closes it again. It needs the providers and a signed-in
// user, and does nothing without them.
void CalendarScreen::toggleSearch()
{
    if (!m_providers || m_userId.isEmpty())
        return;
    if (!m_overlay) {
        m_overlay = new FollowOverlay(*m_providers, m_userId, this);
        m_overlay->hide();
        // The overlay's own close request runs through this same method, so the blur is taken off
        // on that path as well.
        connect(m_overlay, &FollowOverlay::closeRequested, this, &CalendarScreen::toggleSearch);
    }
    const bool open = !m_overlay->isVisible();
    if (open) {
        // Query and geometry are set while the overlay is still hidden, so it appears with the
        // right content and in the right place.
        m_overlay->setQuery(m_search->text());
        placeOverlay();
        m_overlay->raise();
        // The effect belongs to the body and not to the screen, so the overlay, a child of the
        // screen, stays sharp. QWidget owns its effect, and setting a null one also deletes it.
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
        // QRect::right() is the last column inside the rectangle, hence the + 1: on a page 1000
        // pixels wide the drawer is 350 wide and runs from x 650 to 999.
        const int drawerWidth = width() * drawerShare / 100;
        m_drawer->setGeometry(body.right() - drawerWidth + 1, body.top(), drawerWidth, body.height());
    }
}

void CalendarScreen::toggleDrawer()
{
    if (!m_drawer)
        return;
    // Placed before it is shown, so it does not appear at an earlier size or position.
    placeOverlay();
    m_drawer->setVisible(!m_drawer->isVisible());
    m_drawer->raise();
}

void CalendarScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Overlay and drawer lie on top of the page and outside its layout, so they have to be fitted
    // by hand on each resize.
    placeOverlay();
}

bool CalendarScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Every press into the search field opens or closes the users; typing only changes the query.
    if (watched == m_search && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        toggleSearch();
    // The press is passed on and not consumed, so the field still takes the focus and sets its
    // text cursor.
    return QWidget::eventFilter(watched, event);
}

void CalendarScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_hidden is set by hideEvent() and cleared here, so each return to the page makes one
    // request and a further show event without a hide makes none.
    if (!m_hidden)
        return;
    m_hidden = false;
    if (m_viewModel)
        m_viewModel->requestMirror();
}

void CalendarScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_hidden = true;
}

void CalendarScreen::showAppointments()
{
    // No value leaves the shown entries as they are, while an empty list clears them.
    const std::optional<QList<AppointmentModel>> appointments = m_viewModel->appointments();
    if (!appointments)
        return;
    QList<CalendarEntry> entries;
    for (const AppointmentModel &appointment : *appointments)
        entries.append(entryOf(appointment));
    m_entries->setRows(std::move(entries));
}

void CalendarScreen::showStatus()
{
    m_status->setText(m_viewModel->statusText());
    // A hidden label takes no room in the layout, so the panes get the full height when there is
    // nothing to report.
    m_status->setVisible(!m_status->text().isEmpty());
}

QString CalendarScreen::statusText() const
{
    return m_status->text();
}

// Connects signal to signal. The month view's dateActivated is left out because the constructor
// answers it by switching to the day view.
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
    // The shown date stays as it is; the new clock affects the panes' idea of now and the next
    // press on today.
    m_clock = clock;
    m_timeSlots->setClock(clock);
    m_month->setClock(clock);
    m_timeline->setClock(clock);
}

void CalendarScreen::setView(CalendarViewKind kind)
{
    const bool changed = kind != m_view;
    m_view = kind;
    // Runs even when the kind is the same, since a caller may have changed m_date. The signal
    // comes last, so listeners find the new view already in place.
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
    // The cast holds because the constructor puts only the three panes into the stack. A widget of
    // another type added there would break it.
    return *static_cast<CalendarPane *>(m_stack->currentWidget());
}

// The one place where m_view and m_date reach the panes and the header, so a caller sets them
// first and then calls this.
void CalendarScreen::showPeriod()
{
    const QDate first = calendarPeriodStart(m_view, m_date);
    const int days = calendarPeriodDays(m_view, m_date);
    switch (m_view) {
    case CalendarViewKind::Day:
    case CalendarViewKind::Week:
    case CalendarViewKind::WorkWeek:
        // Day, week and work week are one widget that differs only in its first day and the number
        // of days.
        m_timeSlots->setDays(first, days);
        m_stack->setCurrentWidget(m_timeSlots);
        break;
    case CalendarViewKind::Month:
        // The month view is given the chosen date itself and not the computed start and length.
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
    // The title follows the chosen date and not the period's first day: with 2 July chosen, a week
    // that began in June is still titled July.
    m_header->setTitle(formatDatePattern(QDateTime(m_date, QTime(0, 0)), u"MMMM yyyy"));
}

} // namespace hl

#include "moc_calendar_screen.cpp"
