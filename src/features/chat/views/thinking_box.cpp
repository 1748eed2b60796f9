#include "features/chat/views/thinking_box.h"

#include <QLabel>
#include <QVBoxLayout>

namespace hl {

ThinkingBox::ThinkingBox(QWidget *parent) : QFrame(parent), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("thinkingBox"));
    setStyleSheet(
        QStringLiteral("#thinkingBox { background: #FAFAFA; border: 1px solid #E0E0E0; border-radius: 8px; }"
                       "#thinkingBox QLabel { border: none; background: transparent; }"));
    auto *title = new QLabel(QStringLiteral("Thinking..."), this);
    title->setStyleSheet(
        QStringLiteral("color: #9E9E9E; font-size: 12px; font-style: italic; font-weight: 600;"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setStyleSheet(QStringLiteral("color: #757575; font-size: 13px; font-style: italic;"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addWidget(m_text);
}

void ThinkingBox::setText(const QString &text)
{
    if (m_text->text() != text)
        m_text->setText(text);
}

QString ThinkingBox::text() const
{
    return m_text->text();
}

} // namespace hl
