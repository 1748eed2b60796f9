#include "ui/message_bar.h"

#include "ui/message_bar_slot.h"
#include "ui/theme_colors.h"
#include "ui/theme_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace hl {
namespace {

constexpr int windowMargin = 16;
constexpr int narrowest = 344;
constexpr int widest = 672;
constexpr qreal cornerRadius = 4;

} // namespace

MessageBar::MessageBar(QWidget *host, const QString &text, const MessageBarOptions &options)
    : QWidget(host)
    , m_text(new QLabel(text, this))
    , m_colour(noticeColour(options.severity))
    , m_onAction(options.onAction)
{
    setObjectName(QStringLiteral("messageBar"));
    setAttribute(Qt::WA_TranslucentBackground);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 8, 12);
    layout->setSpacing(8);

    m_text->setObjectName(QStringLiteral("messageBarText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::textOnDark}));
    layout->addWidget(m_text, 1);

    if (!options.actionLabel.isEmpty()) {
        auto *action = new QPushButton(options.actionLabel, this);
        m_action = action;
        action->setObjectName(QStringLiteral("messageBarAction"));
        action->setFlat(true);
        action->setCursor(Qt::PointingHandCursor);
        action->setStyleSheet(theme::styleSheet(
            QStringLiteral("QPushButton { color: %1; font-weight: bold; background: transparent;"
                           " border: none; padding: 6px 8px; }"
                           "QPushButton:pressed { background: %2; }"),
            {theme::textOnDark, theme::pressedOnColour}));
        connect(action, &QPushButton::clicked, this, &MessageBar::runAction);
        layout->addWidget(action, 0, Qt::AlignVCenter);
    } else {
        layout->setContentsMargins(16, 14, 16, 14);
    }

    if (options.duration.count() > 0) {
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, &MessageBar::dismiss);
        timer->start(options.duration);
    }

    // On a window the bar floats over its content; inside a slot, the slot's layout places it.
    if (host->isWindow()) {
        host->installEventFilter(this);
        place();
    }
}

QString MessageBar::text() const
{
    return m_text->text();
}

void MessageBar::dismiss()
{
    if (m_dismissed)
        return;
    m_dismissed = true;
    // Off the name at once, so that only the live bar is found while this one waits for deletion.
    setObjectName(QString());
    hide();
    deleteLater();
}

bool MessageBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            place();
        } else if (event->type() == QEvent::ChildAdded) {
            // A widget the window adds later (a page that renders again) stacks above its older
            // children; the bar floats over the content, so it goes back on top.
            const QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child != this && child->isWidgetType() && !m_dismissed)
                raise();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MessageBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
}

void MessageBar::runAction()
{
    // Dismissed first, so that an action that shows a new bar keeps it.
    const std::function<void()> action = m_onAction;
    dismiss();
    if (action)
        action();
}

// The width the text needs on one line; a word-wrapping label's size hint is narrower than that.
int MessageBar::naturalWidth() const
{
    const QMargins margins = layout()->contentsMargins();
    int width =
        margins.left() + margins.right() + m_text->fontMetrics().horizontalAdvance(m_text->text()) + 1;
    if (m_action)
        width += layout()->spacing() + m_action->sizeHint().width();
    return width;
}

void MessageBar::place()
{
    const QWidget *window = parentWidget();
    const int available = std::max(window->width() - 2 * windowMargin, 1);
    const int width = std::min(std::clamp(naturalWidth(), narrowest, widest), available);
    const int height = hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
    setGeometry((window->width() - width) / 2, window->height() - height - windowMargin, width, height);
}

QColor noticeColour(Severity severity)
{
    switch (severity) {
    case Severity::Success:
        return theme::messageGreen;
    case Severity::Warning:
        return theme::messageOrange;
    case Severity::Failure:
        return theme::messageRed;
    case Severity::Info:
        break;
    }
    return theme::messageDark;
}

MessageBar *showMessageBar(QWidget *context, const QString &text, const MessageBarOptions &options)
{
    if (!context)
        return nullptr;
    QWidget *window = context->window();
    MessageBarSlot *slot = nullptr;
    // The window's own slot; a dialog of the window has its slot to itself.
    for (MessageBarSlot *candidate : window->findChildren<MessageBarSlot *>()) {
        if (candidate->window() == window)
            slot = candidate;
    }
    for (QWidget *holder : {window, static_cast<QWidget *>(slot)}) {
        if (!holder)
            continue;
        for (MessageBar *previous : holder->findChildren<MessageBar *>(Qt::FindDirectChildrenOnly))
            previous->dismiss();
    }
    auto *bar = new MessageBar(slot ? static_cast<QWidget *>(slot) : window, text, options);
    if (slot)
        slot->hold(bar);
    bar->show();
    bar->raise();
    return bar;
}

MessageBar *showNotice(QWidget *context, const Notice &notice, MessageBarOptions options)
{
    options.severity = notice.severity;
    return showMessageBar(context, notice.text, options);
}

} // namespace hl

#include "moc_message_bar.cpp"
