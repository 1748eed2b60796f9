/*
 * Lays out the PIN prompt as a centred column and hands the typed PIN out through pinSubmitted,
 * without judging it here. Enter and the button share submit(), which is gated by the button's
 * enabled state, and setChecking() switches that state. The shade behind the prompt is painted by
 * hand, and the field's width is derived from the window's.
 */
#include "features/messages/views/message_lock_overlay.h"

#include "ui/theme_colors.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hl {

MessageLockOverlay::MessageLockOverlay(QWidget *parent)
    : QWidget(parent), m_pin(new QLineEdit(this)), m_submit(new QPushButton(QStringLiteral("Submit"), this))
{
    setObjectName(QStringLiteral("messageLockOverlay"));
    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(20);
    const QString white = theme::pageBackground.name();

    auto *padlock = new QLabel(QStringLiteral("🔒"), this);
    padlock->setAlignment(Qt::AlignCenter);
    padlock->setStyleSheet(QStringLiteral("font-size: 40px; color: %1;").arg(white));
    layout->addWidget(padlock);
    auto *title = new QLabel(QStringLiteral("Enter Password"), this);
    title->setObjectName(QStringLiteral("lockTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold; color: %1;").arg(white));
    layout->addWidget(title);

    m_pin->setObjectName(QStringLiteral("pinField"));
    m_pin->setEchoMode(QLineEdit::Password);
    m_pin->setAlignment(Qt::AlignCenter);
    m_pin->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border-radius: 20px; padding: 8px 16px; "
                                        "lineedit-password-character: 8226; }")
                             .arg(white));
    layout->addWidget(m_pin, 0, Qt::AlignHCenter);
    m_submit->setObjectName(QStringLiteral("submitPin"));
    m_submit->setFlat(true);
    m_submit->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; }").arg(white));
    layout->addWidget(m_submit, 0, Qt::AlignHCenter);

    connect(m_pin, &QLineEdit::returnPressed, this, &MessageLockOverlay::submit);
    connect(m_submit, &QPushButton::clicked, this, &MessageLockOverlay::submit);
}

void MessageLockOverlay::setChecking(bool checking)
{
    m_pin->setReadOnly(checking);
    // The enabled state doubles as the "checking" flag that submit() reads, so enabling the button
    // anywhere else would also let Enter through.
    m_submit->setEnabled(!checking);
}

void MessageLockOverlay::clearPin()
{
    m_pin->clear();
}

void MessageLockOverlay::submit()
{
    // Enter arrives here without passing the button, so the state is tested again. An empty field
    // is not held back: it emits an empty PIN.
    if (m_submit->isEnabled())
        Q_EMIT pinSubmitted(m_pin->text());
}

void MessageLockOverlay::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    // Fills the whole widget; the child widgets are drawn on top afterwards.
    painter.fillRect(rect(), theme::lockShade);
}

void MessageLockOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Takes 35 % of the top-level window, not of this overlay, but never less than 160: a window
    // 1000 wide gives 350, one 400 wide gives 140, raised to 160. It is recomputed only when the
    // overlay itself is resized.
    m_pin->setFixedWidth(std::max(160, int(window()->width() * 0.35)));
}

} // namespace hl

#include "moc_message_lock_overlay.cpp"
