/*
 * Shows an icon beside a value and optionally reacts to a click. Two kinds become live when a note
 * id is given: the likes item asks the repository whether the signed-in user liked the note, and
 * the quotes item follows a watched count. Whatever changes, the result reaches the labels through
 * render(), which rebuilds them from the current state.
 */
#include "features/collab/views/note_stat_item.h"

#include "base/async/spawn.h"
#include "base/state/provider_container.h"
#include "features/accounts/repo/authentication_repository.h"
#include "features/collab/views/collab_icon.h"
#include "features/notes/repo/note_repository.h"
#include "features/notes/view_models/note_view_model.h"
#include "ui/provider_scope.h"
#include "ui/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

namespace hl {

namespace {

const QString likesKind = QStringLiteral("LIKES");
const QString quotedKind = QStringLiteral("QUOTED");
constexpr int statIconSize = 18;

} // namespace

NoteStatItem::NoteStatItem(QString value, QString kind, QIcon icon, std::function<void()> onTap,
                           std::optional<QString> noteId, QWidget *parent)
    : QWidget(parent)
    , m_providers(providersOf(this))
    , m_value(std::move(value))
    , m_kind(std::move(kind))
    , m_icon(std::move(icon))
    , m_onTap(std::move(onTap))
    , m_noteId(std::move(noteId))
    , m_iconLabel(new QLabel(this))
    , m_valueLabel(new QLabel(this))
{
    QFont bold = m_valueLabel->font();
    bold.setBold(true);
    m_valueLabel->setFont(bold);
    m_valueLabel->setStyleSheet(QStringLiteral("color: %1;").arg(theme::blue.name()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(4);
    row->addWidget(m_iconLabel);
    row->addWidget(m_valueLabel);
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);

    // The callback carries no count; render() reads the current one from the provider.
    if (m_noteId && m_kind == quotedKind)
        m_quotes = m_providers.watch(noteQuotesProvider(*m_noteId), [this] { render(); });
    // Drawn at once with the thumb not filled, since the answer about the like arrives later.
    render();
    if (m_noteId && m_kind == likesKind)
        askLiked();
}

void NoteStatItem::setValue(const QString &value)
{
    m_value = value;
    render();
    // A new like count may come from this user's own click, so the thumb is asked about again.
    if (m_noteId && m_kind == likesKind)
        askLiked();
}

QString NoteStatItem::shownValue() const
{
    return m_valueLabel->text();
}

void NoteStatItem::askLiked()
{
    const std::optional<backend::User> user = m_providers.read(autRepo)->user();
    // Numbered before the sign-in check, so that being signed out also outdates a question still
    // under way. If question 1 answers after question 2 was asked, 1 no longer matches and is
    // dropped.
    const int question = ++m_likeQuestion;
    if (!user) {
        m_liked = false;
        render();
        return;
    }
    // The lambda captures nothing and takes everything as parameters: those are copied into the
    // coroutine's frame, while captures would die with the local `ask` when this method returns.
    auto ask = [](QPointer<NoteStatItem> self, std::shared_ptr<NoteRepository> repository, QString noteId,
                  QString userId, int question) -> QCoro::Task<void> {
        bool liked = false;
        try {
            liked = co_await repository->hasUserLikedNote(noteId, userId);
        } catch (...) {
            // Drawn as not liked; the repository printed the failure.
        }
        // The item may have been deleted during the wait, so the pointer is tested before any
        // member is touched.
        if (!self || self->m_likeQuestion != question)
            co_return;
        self->m_liked = liked;
        self->render();
    };
    spawn(
        ask(QPointer<NoteStatItem>(this), m_providers.read(noteRepository), *m_noteId, user->id(), question),
        QStringLiteral("Error checking the like: "));
}

void NoteStatItem::render()
{
    QIcon icon = m_icon;
    QString value = m_value;
    if (m_noteId && m_kind == likesKind) {
        icon = collabIcon(m_liked ? CollabIcon::ThumbUpFilled : CollabIcon::ThumbUp, theme::blue);
    } else if (m_noteId && m_kind == quotedKind) {
        // For quotes the given value is ignored: the count is shown when known, "0" on failure and
        // "..." while loading.
        value = m_providers.read(noteQuotesProvider(*m_noteId))
                    .when([](qint64 count) { return QString::number(count); },
                          [](std::exception_ptr) { return QStringLiteral("0"); },
                          [] { return QStringLiteral("..."); });
    }
    m_iconLabel->setPixmap(icon.pixmap(statIconSize, statIconSize));
    m_valueLabel->setText(value);
}

void NoteStatItem::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the item cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
    QWidget::mouseReleaseEvent(event);
}

} // namespace hl
