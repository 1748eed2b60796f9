/*
 * Shows one statistic and keeps it in step with the provider behind it. The constructor picks the
 * provider from the kind and the note id and watches it. The watch, setValue and the constructor
 * all lead to render, which works out icon, value and tooltip afresh from the stored fields and
 * the provider's present state. Kind and note id stay as constructed, so a tile keeps to one
 * provider or to none.
 */
#include "features/notes/views/pane/note_stat_item.h"

#include "base/error/error_text.h"
#include "base/state/provider_container.h"
#include "features/notes/view_models/note_liked_provider.h"
#include "features/notes/view_models/note_view_model.h"
#include "ui/panel_icon.h"
#include "ui/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include <exception>

namespace hl {

namespace {

const QString likesKind = QStringLiteral("LIKES");
const QString quotedKind = QStringLiteral("QUOTED");
constexpr int statIconSize = 18;

QString failureText(const std::exception_ptr &error)
{
    return QStringLiteral("데이터를 불러오는 중 오류가 발생했습니다:\n") + errorText(error);
}

} // namespace

NoteStatItem::NoteStatItem(ProviderContainer &providers, QString value, QString kind, QIcon icon,
                           std::function<void()> onTap, std::optional<QString> noteId, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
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

    if (m_noteId && m_kind == quotedKind)
        m_watch = m_providers.watch(noteQuotesProvider(*m_noteId), [this] { render(); });
    if (m_noteId && m_kind == likesKind) {
        // The answer is invalidated before the watch and the first render, so the tile does not
        // settle for one fetched earlier.
        askLiked();
        m_watch = m_providers.watch(noteLikedProvider(*m_noteId), [this] { render(); });
    }
    render();
}

void NoteStatItem::setValue(const QString &value)
{
    // The new value is shown at once, before the like is asked for again. A "QUOTED" tile with a
    // note id stores it but goes on showing its count.
    m_value = value;
    render();
    if (m_noteId && m_kind == likesKind)
        askLiked();
}

QString NoteStatItem::shownValue() const
{
    return m_valueLabel->text();
}

void NoteStatItem::askLiked()
{
    m_providers.invalidate(noteLikedProvider(*m_noteId));
}

void NoteStatItem::render()
{
    // Working on copies leaves the given icon and value intact, so a later render can bring them
    // back once a failure has gone.
    QIcon icon = m_icon;
    QString value = m_value;
    std::exception_ptr failure;
    if (m_noteId && m_kind == likesKind) {
        const AsyncValue<bool> liked = m_providers.read(noteLikedProvider(*m_noteId));
        // Until the answer arrives the user counts as not having liked.
        m_liked = !liked.isLoading() && !liked.hasError() && liked.hasValue() && liked.value();
        failure = liked.error();
        icon = panelIcon(m_liked ? PanelIcon::ThumbUpFilled : PanelIcon::ThumbUp, theme::blue);
    } else if (m_noteId && m_kind == quotedKind) {
        const AsyncValue<qint64> quotes = m_providers.read(noteQuotesProvider(*m_noteId));
        failure = quotes.error();
        // The three handlers are for a count, a failure and a count still loading, in that order.
        value = quotes.when([](qint64 count) { return QString::number(count); },
                            [](std::exception_ptr) { return QStringLiteral("0"); },
                            [] { return QStringLiteral("..."); });
    }
    // Comes after both look-ups so that the error mark replaces whichever icon they chose. The
    // value stays: the given one for "LIKES", "0" for "QUOTED".
    if (failure)
        icon = panelIcon(PanelIcon::ErrorMark, theme::messageRed);
    setToolTip(failure ? failureText(failure) : QString());
    m_iconLabel->setPixmap(icon.pixmap(statIconSize, statIconSize));
    m_valueLabel->setText(value);
}

void NoteStatItem::mouseReleaseEvent(QMouseEvent *event)
{
    // The position is relative to the tile, so dragging off it before letting go cancels the tap.
    // The base handler still runs after the callback, which therefore must not delete the tile
    // directly.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
    QWidget::mouseReleaseEvent(event);
}

} // namespace hl

#include "moc_note_stat_item.cpp"
