#include "features/accounts/views/account_card.h"

#include "ui/theme_colors.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QPalette>
#include <QVBoxLayout>

namespace hl {

AccountCard::AccountCard(QWidget *parent) : QWidget(parent), m_card(new QFrame(this))
{
    setAutoFillBackground(true);
    QPalette page = palette();
    page.setColor(QPalette::Window, theme::lightGrey);
    setPalette(page);

    m_card->setObjectName(QStringLiteral("accountCard"));
    m_card->setStyleSheet(QStringLiteral("QFrame#accountCard { background: white; border-radius: 16px; }"));
    m_card->setMinimumSize(minimumCardWidth, minimumCardHeight);
    m_card->setMaximumSize(maximumCardWidth, maximumCardHeight);
    m_card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 40));
    m_card->setGraphicsEffect(shadow);

    m_content = new QVBoxLayout(m_card);
    m_content->setContentsMargins(40, 32, 40, 32);
    m_content->setSpacing(12);
    m_content->setAlignment(Qt::AlignHCenter);

    auto *centre = new QGridLayout(this);
    centre->addWidget(m_card, 0, 0, Qt::AlignCenter);
}

} // namespace hl
