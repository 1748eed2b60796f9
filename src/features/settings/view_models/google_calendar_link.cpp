#include "features/settings/view_models/google_calendar_link.h"

#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/calendar/services/google_calendar_service.h"

#include <QPointer>

namespace hl {

namespace {

Notice failureNotice(const std::exception_ptr &error)
{
    qCWarning(logArea()).noquote() << QStringLiteral("Google Calendar link: ") + errorText(error);
    return Notice::failure(QStringLiteral("오류가 발생했습니다. 잠시 후 다시 시도해 주세요."));
}

// Why a sign-in that did not link failed, as the user can act on it; the detail is in the log.
Notice signInFailureNotice(GoogleSignIn::Outcome outcome)
{
    const QString failed = QStringLiteral("Google Calendar 연동에 실패했습니다.");
    switch (outcome) {
    case GoogleSignIn::Outcome::Denied:
        return Notice::failure(failed + QStringLiteral(" Google 화면에서 권한을 허용하지 않았습니다."));
    case GoogleSignIn::Outcome::TimedOut:
        return Notice::failure(failed +
                               QStringLiteral(" 브라우저에서 로그인이 제한 시간 안에 끝나지 않았습니다."));
    case GoogleSignIn::Outcome::Cancelled:
        return Notice::info(QStringLiteral("Google Calendar 연동이 취소되었습니다."));
    case GoogleSignIn::Outcome::Unavailable:
        return Notice::failure(
            failed + QStringLiteral(" 연동 설정을 불러오지 못했습니다. 잠시 후 다시 시도해 주세요."));
    case GoogleSignIn::Outcome::Linked:
    case GoogleSignIn::Outcome::Failed:
        break;
    }
    return Notice::failure(failed + QStringLiteral(" 잠시 후 다시 시도해 주세요."));
}

// The runs take the container, not the link: the page, and the link with it, may close while the
// browser sign-in waits. The container itself may go too (the app quitting): after each wait a run
// checks it is still there before reaching into it, and ends without a word when it is not.
QCoro::Task<Notice> linkSignedInUser(QPointer<ProviderContainer> providers)
{
    const std::optional<backend::User> user = currentUser(*providers);
    if (!user)
        co_return {};
    const std::shared_ptr<GoogleCalendarService> google = providers->read(googleCalendarServiceProvider);
    const GoogleSignIn signIn = co_await google->signInWithGoogle();
    if (!signIn)
        co_return signInFailureNotice(signIn.outcome);
    const std::optional<QString> refreshToken = co_await google->getRefreshToken();
    if (!providers)
        co_return {};
    co_await providers->notifier(usersProvider(user->id()))->updateGoogleCalendarStatus(true, refreshToken);
    co_return Notice::success(QStringLiteral("Google Calendar 연동이 완료되었습니다."));
}

QCoro::Task<Notice> unlinkSignedInUser(QPointer<ProviderContainer> providers)
{
    const std::optional<backend::User> user = currentUser(*providers);
    if (!user)
        co_return {};
    co_await providers->notifier(usersProvider(user->id()))->updateGoogleCalendarStatus(false, std::nullopt);
    if (!providers)
        co_return {};
    co_await providers->read(googleCalendarServiceProvider)->signOut();
    co_return Notice::success(QStringLiteral("Google Calendar 연동이 해제되었습니다."));
}

} // namespace

GoogleCalendarLink::GoogleCalendarLink(ProviderContainer &providers, QObject *parent)
    : QObject(parent), m_providers(providers)
{
}

GoogleCalendarLink::~GoogleCalendarLink()
{
    // Nobody is left to hear how a sign-in still waiting for the browser ends: end it, freeing its port.
    if (m_busy)
        m_providers.read(googleCalendarServiceProvider)->cancelSignIn();
}

QCoro::Task<Notice> GoogleCalendarLink::link()
{
    co_return co_await run(linkSignedInUser);
}

QCoro::Task<Notice> GoogleCalendarLink::unlink()
{
    co_return co_await run(unlinkSignedInUser);
}

QCoro::Task<QString> GoogleCalendarLink::storageNotice()
{
    const std::shared_ptr<GoogleCalendarService> google = m_providers.read(googleCalendarServiceProvider);
    const std::optional<QString> file = co_await google->tokenFile();
    if (!file)
        co_return QString();
    co_return QStringLiteral(
        "이 컴퓨터에서 시스템 키링을 쓸 수 없어, Google 토큰과 로그인 정보를 본인만 읽을 수 "
        "있는 파일에 보관합니다: ") +
        *file;
}

QCoro::Task<Notice> GoogleCalendarLink::run(QCoro::Task<Notice> (*change)(QPointer<ProviderContainer>))
{
    if (m_busy)
        co_return {};
    setBusy(true);
    const QPointer<GoogleCalendarLink> self(this);
    Notice notice;
    try {
        notice = co_await change(QPointer<ProviderContainer>(&m_providers));
    } catch (...) {
        notice = failureNotice(std::current_exception());
    }
    if (self)
        self->setBusy(false);
    co_return notice;
}

void GoogleCalendarLink::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged(busy);
}

} // namespace hl

#include "moc_google_calendar_link.cpp"
