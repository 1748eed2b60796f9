/*
 * Draws the user search layer and turns presses on it into follow changes or a request to close.
 * The user list and the list of followed users are both watched, and a change in either leads to
 * render(), which reads them afresh and picks a page of the stack: spinner, error text or card
 * grid. A press on a card's follow button goes through follow() to the runFollow coroutine, which
 * shows a notice and then emits followSettled. The grid's viewport receives its own presses, so an
 * event filter there complements mousePressEvent.
 */
#include "features/calendar/views/follow_overlay.h"

#include "base/error/error_text.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/calendar/view_models/follow_actions.h"
#include "features/calendar/view_models/user_list_view_model.h"
#include "features/calendar/views/follow_card_delegate.h"
#include "features/calendar/views/follow_cards_model.h"
#include "ui/custom_loading_indicator.h"
#include "ui/message_bar.h"
#include "ui/richtext/image_store.h"
#include "ui/row_view.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hl {

namespace {

constexpr int overlaySideMargin = 100;
constexpr int overlayTopGap = 10;

// The ids are taken by value because the coroutine keeps such parameters in its frame; a reference
// to the caller's string could dangle after the first suspension. `providers` stays a reference
// and has to outlive the task.
QCoro::Task<void> runFollow(QPointer<FollowOverlay> overlay, ProviderContainer &providers, QString userId,
                            QString targetId)
{
    Notice notice;
    try {
        notice = Notice::info(followMessage(co_await toggleFollow(providers, userId, targetId)));
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        printWarning(QStringLiteral("Follow toggle failed: ") + errorText(failure));
        notice = Notice::failure(
            failureShownText(QStringLiteral("팔로우를 바꾸지 못했습니다. 다시 시도해 주세요."), failure));
    }
    // The overlay may have been deleted during the wait. The QPointer is null then, and neither
    // notice nor signal follows.
    if (!overlay)
        co_return;
    showNotice(overlay->parentWidget() ? overlay->parentWidget() : overlay.data(), notice);
    Q_EMIT overlay->followSettled();
}

} // namespace

FollowOverlay::FollowOverlay(ProviderContainer &providers, QString userId, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_userId(std::move(userId))
    , m_model(new FollowCardsModel(this))
    , m_states(new QStackedWidget(this))
    , m_loading(new CustomLoadingIndicator(m_states))
    , m_error(new QLabel(m_states))
    , m_grid(new RowView(m_states))
{
    setObjectName(QStringLiteral("FollowOverlay"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(theme::textOnDark.name()));
    m_grid->showAsCardGrid();
    m_grid->setSpacing(FollowCardDelegate::cellGap / 2);
    const std::shared_ptr<richtext::ImageStore> images = providers.read(richtext::imageStoreProvider);
    m_grid->setItemDelegate(new FollowCardDelegate(images.get(), m_grid));
    // A picture that arrives later changes no row of the model, so the viewport is repainted for
    // it.
    connect(images.get(), &richtext::ImageStore::pictureChanged, m_grid->viewport(),
            qOverload<>(&QWidget::update));
    m_grid->setModel(m_model);
    m_grid->setStyleSheet(QStringLiteral("background: transparent;"));
    m_grid->viewport()->installEventFilter(this);
    m_states->addWidget(m_loading);
    m_states->addWidget(m_error);
    m_states->addWidget(m_grid);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(overlaySideMargin, overlayTopGap, overlaySideMargin, 0);
    layout->addWidget(m_states);

    connect(m_grid, &RowView::partClicked, this, [this](const QModelIndex &index, int part) {
        if (part == FollowCardDelegate::FollowButton)
            follow(index.data(FollowCardsModel::IdRole).toString());
    });
    m_users = providers.watch(userListProvider(m_userId), [this] { render(); });
    m_followed = providers.watch(followUserStreamProvider(m_userId), [this] { render(); });
    render();
}

void FollowOverlay::setQuery(const QString &query)
{
    m_query = query;
    render();
}

// m_error keeps its last text after the list recovers, so the text counts only while its page is
// the current one.
QString FollowOverlay::errorText() const
{
    return m_states->currentWidget() == m_error ? m_error->text() : QString();
}

// An error is tested before a value, so it wins should both be present. Changing the query reloads
// nothing: the users already held are filtered again.
void FollowOverlay::render()
{
    const AsyncValue<QList<UserProfileModel>> users = m_providers.read(userListProvider(m_userId));
    if (users.hasError()) {
        m_error->setText(users.errorText());
        m_states->setCurrentWidget(m_error);
        return;
    }
    if (!users.hasValue()) {
        m_states->setCurrentWidget(m_loading);
        return;
    }
    const AsyncValue<QList<UserProfileModel>> followed = m_providers.read(followUserStreamProvider(m_userId));
    // A follow list that is loading or has failed does not hide the grid. With three matching
    // users and no follow list, three cards appear with their follow state unset.
    const std::optional<QList<UserProfileModel>> followedList =
        followed.hasValue() && !followed.hasError() ? std::optional(followed.value()) : std::nullopt;
    m_model->setRows(FollowCardsModel::rowsOf(users.value(), m_query, followedList));
    m_states->setCurrentWidget(m_grid);
}

void FollowOverlay::follow(const QString &targetId)
{
    // runFollow catches what toggleFollow throws, so the text given here serves errors from
    // outside that try block.
    spawn(this, runFollow(this, m_providers, m_userId, targetId), QStringLiteral("Error following a user: "));
}

void FollowOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), theme::dimLayer);
}

void FollowOverlay::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT closeRequested();
}

// The press position is in viewport coordinates, as indexAt expects. Returning true keeps the
// press from the grid as well; a press on a card passes on to it.
bool FollowOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // A press between the cells closes the layer too.
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton && !m_grid->indexAt(press->position().toPoint()).isValid()) {
            Q_EMIT closeRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace hl

#include "moc_follow_overlay.cpp"
