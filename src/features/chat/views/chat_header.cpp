/*
 * Lays out the bar above the conversation and passes the user's actions on without acting on them
 * itself. A chosen model goes to the callback given at construction, and a press on the star goes
 * out as starPressed(). The star does not change by being pressed: its look follows setSaved(),
 * which the owner has to call.
 */
#include "features/chat/views/chat_header.h"

#include "features/ai/views/chat_icon.h"
#include "features/ai/views/model_dropdown.h"
#include "ui/elided_label.h"
#include "ui/theme_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace hl {

ChatHeader::ChatHeader(std::function<void(const QString &)> onModelChosen, const QString &model,
                       QWidget *parent)
    : QWidget(parent)
    , m_model(createModelDropdown(std::move(onModelChosen), model, true, false, this))
    , m_title(new ElidedLabel(this))
    , m_star(new QToolButton(this))
{
    setFixedHeight(60);
    m_model->setToolTip(QStringLiteral("모델 선택"));
    auto *icon = new QLabel(this);
    icon->setPixmap(chatIcon(ChatIcon::Chat, theme::excerptText).pixmap(18, 18));
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setObjectName(QStringLiteral("roomTitle"));
    m_star->setAutoRaise(true);
    m_star->setIconSize(QSize(28, 28));
    m_star->setToolTip(QStringLiteral("저장하기"));
    m_star->setCursor(Qt::PointingHandCursor);
    // Gives the star its first icon; until the owner says otherwise the room counts as not saved.
    setSaved(false);

    auto *modelBox = new QFrame(this);
    modelBox->setObjectName(QStringLiteral("modelBox"));
    // The selector names the frame's object name, which keeps the background off the picker inside
    // it.
    modelBox->setStyleSheet(theme::styleSheet(
        QStringLiteral("#modelBox { background: %1; border-radius: 10px; }"), {theme::darkSurface}));
    auto *modelLayout = new QHBoxLayout(modelBox);
    modelLayout->setContentsMargins(6, 2, 6, 2);
    // The picker was created as a child of the header and moves into the box here, which then owns
    // it.
    m_model->setParent(modelBox);
    modelLayout->addWidget(m_model);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 0, 14, 0);
    layout->setSpacing(0);
    layout->addWidget(modelBox, 0, Qt::AlignVCenter);
    layout->addSpacing(20);
    layout->addWidget(icon);
    layout->addSpacing(10);
    // The title alone has a stretch factor, so it takes the spare width and keeps the star at the
    // right edge.
    layout->addWidget(m_title, 1);
    layout->addWidget(m_star);
    connect(m_star, &QToolButton::clicked, this, &ChatHeader::starPressed);
}

void ChatHeader::setModel(const QString &model)
{
    m_model->setCurrentModel(model);
}

void ChatHeader::setTitle(const QString &title)
{
    m_title->setFullText(title);
}

// Returns the whole title, even where the label shows it shortened.
QString ChatHeader::title() const
{
    return m_title->fullText();
}

void ChatHeader::setSaved(bool saved)
{
    m_star->setIcon(chatIcon(saved ? ChatIcon::Star : ChatIcon::StarOutline,
                             saved ? theme::starred : theme::secondaryText));
    // Keeps the state readable on the button itself, as the icon can't be asked which one it is.
    m_star->setProperty("saved", saved);
}

} // namespace hl

#include "moc_chat_header.cpp"
