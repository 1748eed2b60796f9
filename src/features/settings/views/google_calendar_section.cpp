/*
 * Shows one of four stacked pages, chosen from the signed-in user and the state of their profile,
 * and turns clicks on the switch into link or unlink coroutines. render() derives the page, status
 * text and switch from that state, and runs on user or profile changes, on busyChanged and on each
 * click. The storage note is filled separately by showStorageNotice(), at construction and after a
 * link or unlink returns. Each coroutine holds a QPointer to the section and tests it after
 * waiting, before touching any widget.
 */
#include "features/settings/views/google_calendar_section.h"

#include "base/error/error_text.h"
#include "base/state/provider_container.h"
#include "features/settings/view_models/google_calendar_link.h"
#include "ui/activity_spinner.h"
#include "ui/message_bar.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hl {

namespace {

// The values are page indices in m_states, so they must keep the order of the addWidget() calls in
// the constructor: NoUser is 0, ProfileLoading 1, ProfileFailed 2 and ProfileShown 3.
enum SectionState { NoUser, ProfileLoading, ProfileFailed, ProfileShown };

QLabel *googleMark(QWidget *parent)
{
    auto *mark = new QLabel(QStringLiteral("G"), parent);
    QFont font = mark->font();
    font.setPixelSize(22);
    font.setBold(true);
    mark->setFont(font);
    QPalette palette = mark->palette();
    palette.setColor(QPalette::WindowText, theme::blue);
    mark->setPalette(palette);
    mark->setFixedWidth(28);
    mark->setAlignment(Qt::AlignCenter);
    return mark;
}

void colour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

// m_user is declared last in the class, so it is built after the pointers that render() uses and
// destroyed before QWidget deletes the child widgets.
GoogleCalendarSection::GoogleCalendarSection(ProviderContainer &providers, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_link(new GoogleCalendarLink(providers, this))
    , m_states(new QStackedWidget(this))
    , m_error(new QLabel)
    , m_status(new QLabel)
    , m_switch(new QCheckBox)
    , m_storageNote(new QLabel)
    , m_user(providers, [this] { render(); })
{
    auto *spinnerPage = new QWidget;
    auto *spinnerRow = new QHBoxLayout(spinnerPage);
    spinnerRow->addStretch();
    spinnerRow->addWidget(new ActivitySpinner(spinnerPage));
    spinnerRow->addStretch();

    m_error->setObjectName(QStringLiteral("googleCalendarError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);

    auto *shown = new QWidget;
    auto *row = new QWidget(shown);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(googleMark(row));
    auto *title = new QLabel(QStringLiteral("Google Calendar"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(title);
    text->addWidget(m_status);
    rowLayout->addLayout(text, 1);
    m_status->setObjectName(QStringLiteral("googleCalendarStatus"));
    m_switch->setObjectName(QStringLiteral("googleCalendarSwitch"));
    m_switch->setAccessibleName(QStringLiteral("Google Calendar"));
    rowLayout->addWidget(m_switch);
    m_storageNote->setObjectName(QStringLiteral("googleCalendarStorageNote"));
    m_storageNote->setWordWrap(true);
    m_storageNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    colour(m_storageNote, theme::secondaryText);
    m_storageNote->hide();
    auto *shownLayout = new QVBoxLayout(shown);
    shownLayout->setContentsMargins(0, 0, 0, 0);
    shownLayout->addWidget(row);
    shownLayout->addWidget(m_storageNote);

    // Blank page for NoUser; a page added or moved here needs the same change in SectionState.
    m_states->addWidget(new QWidget);
    m_states->addWidget(spinnerPage);
    m_states->addWidget(m_error);
    m_states->addWidget(shown);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_states);

    // clicked comes from the user, not from setChecked(), so render() can set the switch without
    // starting another link or unlink.
    connect(m_switch, &QCheckBox::clicked, this, &GoogleCalendarSection::switchMoved);
    connect(m_link, &GoogleCalendarLink::busyChanged, this, [this] { render(); });
    render();
    showStorageNotice();
}

GoogleCalendarSection::~GoogleCalendarSection() = default;

void GoogleCalendarSection::render()
{
    if (m_user.userId().isEmpty()) {
        m_states->setCurrentIndex(NoUser);
        return;
    }
    const AsyncValue<UserProfileModel> profile = m_user.profile();
    // The value is tested before the error, so a profile that has a value is shown whatever
    // hasError() says; the error page needs an error and no value.
    if (!profile.hasValue()) {
        if (profile.hasError()) {
            m_error->setText(QStringLiteral("Error: ") + errorText(profile.error()));
            m_states->setCurrentIndex(ProfileFailed);
        } else {
            m_states->setCurrentIndex(ProfileLoading);
        }
        return;
    }
    const bool linked = profile.value().hasGoogleCalendarEnabled;
    m_status->setText(linked ? QStringLiteral("연동됨") : QStringLiteral("연동되지 않음"));
    colour(m_status, linked ? theme::messageGreen : theme::grey);
    m_switch->setChecked(linked);
    // busyChanged leads back to this line, which is how the switch is disabled when a change
    // starts and enabled again when it ends.
    m_switch->setEnabled(!m_link->isBusy());
    m_states->setCurrentIndex(ProfileShown);
}

void GoogleCalendarSection::showStorageNotice()
{
    // The lambda captures nothing on purpose: parameters are copied into the coroutine's frame,
    // while captures would die with the lambda object when this method returns, possibly with the
    // coroutine still suspended.
    auto run = [](QPointer<GoogleCalendarSection> self, GoogleCalendarLink *link) -> QCoro::Task<void> {
        const QString notice = co_await link->storageNotice();
        if (!self)
            co_return;
        self->m_storageNote->setText(notice);
        // An empty notice hides the note again, so one shown earlier does not linger.
        self->m_storageNote->setVisible(!notice.isEmpty());
    };
    spawn(this, run(this, m_link), QStringLiteral("Error asking where the Google tokens are kept: "),
          QStringLiteral("Google Calendar 연동 설정을 불러오지 못했습니다. 잠시 후 다시 시도해 주세요."));
}

// The check box has already flipped itself when clicked arrives, so render() first puts it back.
// For example, with an unlinked profile a click ticks the box and passes on = true; render()
// unticks it, link() starts, and the tick returns once the profile reports the link.
void GoogleCalendarSection::switchMoved(bool on)
{
    // The switch shows what the profile says; it moves when the profile changes, not before.
    render();
    const QPointer<GoogleCalendarSection> self(this);
    auto run = [](QPointer<GoogleCalendarSection> self, GoogleCalendarLink *link,
                  bool on) -> QCoro::Task<void> {
        // Named first: g++ 12 mishandles a co_await on a conditional expression.
        QCoro::Task<Notice> change = on ? link->link() : link->unlink();
        const Notice notice = co_await std::move(change);
        if (!self)
            co_return;
        // A keyring may answer yet refuse the tokens, which then go to the file: say so now.
        self->showStorageNotice();
        // The note has been asked for again by now even if there is no message to show.
        if (notice.text.isEmpty())
            co_return;
        showNotice(self, notice);
    };
    spawn(this, run(self, m_link, on), QStringLiteral("Google Calendar link: "),
          QStringLiteral("Google Calendar 연동을 바꾸지 못했습니다. 잠시 후 다시 시도해 주세요."));
}

} // namespace hl

#include "moc_google_calendar_section.cpp"
