/*
 * Builds the conversation page of a secondary window from JSON launch arguments. The constructor
 * first makes two providers of the window's own scope forward to the process-wide one, then calls
 * build(), which returns the page or, on an AppException, a label with an error text. The frame
 * functions are static, so the window can be placed before an instance exists.
 */
#include "app/conversation_app.h"

#include "backend/backend_client_provider.h"
#include "base/error/app_exception.h"
#include "base/log/console.h"
#include "features/messages/views/conversation_screen.h"
#include "router/url_state_provider.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace hl {

namespace {

const QRect usualFrame(1200, 200, 500, 600);

// A missing key and a JSON null both give the fallback. An empty text counts as given and is
// returned as it is.
QString textArgument(const QJsonObject &arguments, const QString &key, const QString &fallback)
{
    const QJsonValue value = arguments.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isString())
        throw AppException(QStringLiteral("The launch argument ") + key + QStringLiteral(" is not a text."));
    return value.toString();
}

} // namespace

QRect ConversationApp::frameWithin(const QRect &available)
{
    if (available.isEmpty())
        return usualFrame;
    // Shrinking comes first: std::clamp needs a lower bound that is not above the upper one, and a
    // frame wider than the area would break that.
    QRect frame(usualFrame.topLeft(), usualFrame.size().boundedTo(available.size()));
    // QRect::right() is left + width - 1, hence the + 1. In an area 1366 wide starting at 0, the
    // largest left is 1366 - 500 = 866, so 1200 becomes 866; in one 1920 wide the limit is 1420
    // and 1200 stays.
    frame.moveLeft(std::clamp(frame.left(), available.left(), available.right() + 1 - frame.width()));
    frame.moveTop(std::clamp(frame.top(), available.top(), available.bottom() + 1 - frame.height()));
    return frame;
}

QRect ConversationApp::frameOnScreen()
{
    const QScreen *screen = QGuiApplication::screenAt(usualFrame.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? frameWithin(screen->availableGeometry()) : usualFrame;
}

ConversationApp::ConversationApp(WindowController &controller, QJsonObject launchArguments,
                                 ProviderContainer &processProviders, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_launchArguments(std::move(launchArguments))
{
    setObjectName(QStringLiteral("ConversationApp"));
    setWindowTitle(QString::fromLatin1(title));
    // The overrides hold a guarded pointer, so a process scope that is gone reads as no link, or
    // as an exception for the client, and not as a dangling reference.
    const QPointer<ProviderContainer> source(&processProviders);
    m_providers.overrideWith(urlStateProvider, [source](Ref &) -> std::optional<QString> {
        return source ? source->read(urlStateProvider) : std::nullopt;
    });
    m_providers.overrideWith(backendClientProvider, [source](Ref &) -> backend::SupabaseClient * {
        if (!source)
            throw AppException(QStringLiteral("The backend client has not been set up."));
        return source->read(backendClientProvider);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Comes after the overrides, because the page is built with m_providers and must find them in
    // place.
    layout->addWidget(build());
}

ConversationApp::~ConversationApp()
{
    // The pages watch this scope: they go before it.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
}

QWidget *ConversationApp::build()
{
    try {
        return new ConversationScreen(
            m_providers,
            textArgument(m_launchArguments, QStringLiteral("userName"), QStringLiteral("Unknown")),
            textArgument(m_launchArguments, QStringLiteral("chatRoomId"), QString()),
            textArgument(m_launchArguments, QStringLiteral("currentUserId"), QString()),
            textArgument(m_launchArguments, QStringLiteral("partnerId"), QString()), this);
    } catch (const AppException &error) {
        // Shown where the page would be, so the window does not stay blank without a word.
        printWarning(QStringLiteral("Error building the conversation window: ") + error.message());
        auto *message = new QLabel(QStringLiteral("대화를 열지 못했습니다."), this);
        message->setObjectName(QStringLiteral("conversationError"));
        message->setAlignment(Qt::AlignCenter);
        return message;
    }
}

} // namespace hl

#include "moc_conversation_app.cpp"
