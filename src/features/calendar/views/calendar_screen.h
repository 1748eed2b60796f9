#pragma once

#include "features/calendar/views/calendar_pane.h"
#include "features/calendar/views/calendar_resource.h"
#include "features/calendar/views/calendar_view_kind.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace hl {

class ProviderContainer;
class CalendarEntriesModel;
class CalendarViewModel;
class CalendarHeader;
class FollowOverlay;
class ProjectsDrawer;
class MonthView;
class TimelineView;
class TimeSlotView;

// The calendar page: the header with its navigation and view switch over one of the views, all
// painted from one model of appointments. It starts on the timeline week, half an hour before now.
// Clicks, drags and resizes come out as requests; what is written comes back through the model.
// Built over a provider container, it shows the signed-in user's appointments as the backend streams
// them, row by row, and says why when the stream fails instead of waiting on; it also acts on the
// requests: a click opens an appointment's details (and from there its edit or delete), a click on
// the user's own empty time opens a new appointment there, and a drag or resize moves it. The
// linked Google calendar is mirrored when the page opens, and again each time the page is shown after
// being hidden or the application becomes active again, at most twice in two seconds.
class CalendarScreen : public QWidget
{
    Q_OBJECT
public:
    explicit CalendarScreen(QWidget *parent = nullptr);
    explicit CalendarScreen(ProviderContainer &providers, QWidget *parent = nullptr);

    CalendarEntriesModel &entriesModel() const { return *m_entries; }
    void setResources(const QList<CalendarResource> &resources);
    // The day, week and month views show only the appointments of this user; no one, none.
    void setSignedInUserId(const QString &userId);
    void setClock(CalendarPane::Clock clock);

    void setView(CalendarViewKind kind);
    CalendarViewKind view() const { return m_view; }
    void setDisplayDate(QDate date);
    QDate displayDate() const { return m_date; }

    CalendarHeader &header() const { return *m_header; }
    // The top bar's user search: a press on it opens or closes the overlay of users to follow.
    QLineEdit &searchField() const { return *m_search; }
    QToolButton &projectsButton() const { return *m_projectsButton; }
    // The side panel of projects, opened and closed with the projects button.
    ProjectsDrawer &projectsDrawer() const { return *m_drawer; }
    // The open user search, or none.
    FollowOverlay *followOverlay() const;
    void toggleSearch();
    TimeSlotView &timeSlotView() const { return *m_timeSlots; }
    MonthView &monthView() const { return *m_month; }
    TimelineView &timelineView() const { return *m_timeline; }
    CalendarPane &currentPane() const;
    // What the page shows and does; none without a provider container.
    CalendarViewModel *viewModel() const { return m_viewModel; }
    // The line above the views: "" while the appointments load or once they are shown, else why not.
    QString statusText() const;

Q_SIGNALS:
    void entryClicked(const QString &id);
    void newEntryRequested(const QDateTime &start, const QString &resourceId);
    void moveRequested(const QString &id, const QDateTime &start, const QDateTime &end,
                       const QString &resourceId);
    void resizeRequested(const QString &id, const QDateTime &start, const QDateTime &end,
                         const QString &resourceId);
    void viewChanged(CalendarViewKind kind);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void forward(CalendarPane &pane);
    void showPeriod();
    void showAppointments();
    void followUser();
    void showResources();
    void placeOverlay();
    void toggleDrawer();
    void moveEntry(const QString &id, const QDateTime &start, const QDateTime &end);
    void openDetails(const QString &id);
    void openNewAppointment(const QDateTime &start, const QString &resourceId);
    void showStatus();

    CalendarEntriesModel *m_entries;
    QWidget *m_topBar;
    QLineEdit *m_search;
    QToolButton *m_projectsButton;
    QWidget *m_body;
    CalendarHeader *m_header;
    QStackedWidget *m_stack;
    TimeSlotView *m_timeSlots;
    MonthView *m_month;
    TimelineView *m_timeline;
    CalendarPane::Clock m_clock;
    CalendarViewKind m_view = CalendarViewKind::TimelineWeek;
    QDate m_date;
    QString m_userId;
    ProviderContainer *m_providers = nullptr;
    CalendarViewModel *m_viewModel = nullptr;
    QLabel *m_status;
    QPointer<FollowOverlay> m_overlay;
    ProjectsDrawer *m_drawer = nullptr;
    bool m_hidden = false;
};

} // namespace hl
