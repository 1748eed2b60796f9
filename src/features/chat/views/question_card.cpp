#include "features/chat/views/question_card.h"

#include "features/chat/views/wrapped_label.h"
#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace hl {

QuestionCard::QuestionCard(const QString &text, QWidget *parent)
    : QWidget(parent), m_label(new WrappedLabel(this))
{
    m_label->setObjectName(QStringLiteral("questionCard"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setStyleSheet(
        theme::styleSheet(QStringLiteral("#questionCard { background: %1; color: %2; font-size: 16px;"
                                         " border-radius: 20px; padding: 12px 16px; }"),
                          {theme::quietFill, theme::strongText}));
    m_label->setMinimumWidth(50);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 20, 0);
    layout->addStretch(1);
    layout->addWidget(m_label);
    setText(text);
}

void QuestionCard::setText(const QString &text)
{
    m_label->setWrappedText(text);
    fitWidth();
}

void QuestionCard::fitWidth()
{
    // A wrapping label asks for little width; give it its text's, up to the card's limit.
    int widest = 0;
    for (const QString &line : m_label->text().split(u'\n'))
        widest = std::max(widest, m_label->fontMetrics().horizontalAdvance(line));
    m_label->setMinimumWidth(std::clamp(widest * 6 / 5 + 40, 50, std::max(50, m_maxWidth)));
}

void QuestionCard::paintEvent(QPaintEvent *)
{
    // A soft edge a pixel below the card: rings of faint black, widest the faintest. A graphics
    // effect would render the label again on every frame of a scroll.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF card = QRectF(m_label->geometry()).translated(0, 1);
    for (int ring = 2; ring >= 0; --ring) {
        painter.setBrush(QColor(0, 0, 0, 12 - 3 * ring));
        const QRectF grown = card.adjusted(-ring, -ring, ring, ring);
        painter.drawRoundedRect(grown, 20 + ring, 20 + ring);
    }
}

QString QuestionCard::text() const
{
    return m_label->text();
}

void QuestionCard::setMaximumCardWidth(int width)
{
    m_maxWidth = width;
    m_label->setMaximumWidth(std::max(50, width));
    fitWidth();
}

} // namespace hl
