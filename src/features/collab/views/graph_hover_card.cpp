/*
 * Fills a small fixed-width card with the details of one vertex and remembers that vertex's id.
 * The card starts hidden, and showVertex only changes its content and size, so the caller must
 * position it and make it visible.
 */
#include "features/collab/views/graph_hover_card.h"

#include "ui/panel_icon.h"
#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace hl {

GraphHoverCard::GraphHoverCard(QWidget *parent)
    : QFrame(parent), m_icon(new QLabel(this)), m_title(new QLabel(this)), m_created(new QLabel(this))
{
    setObjectName(QStringLiteral("graphHoverCard"));
    setStyleSheet(theme::styleSheet(QStringLiteral("#graphHoverCard { background: %1; border-radius: 8px; }"
                                                   "QLabel { color: %2; }"),
                                    {theme::hoverCardBackground, theme::textOnDark}));
    setFixedWidth(cardWidth);
    // Mouse events pass through to the widget beneath, so a card lying under the pointer does not
    // take them from it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_title->setWordWrap(true);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_created->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::secondaryTextOnDark}));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(m_title);
    lines->addWidget(m_created);
    row->addLayout(lines, 1);
    hide();
}

void GraphHoverCard::showVertex(const GraphVertex &vertex)
{
    m_vertexId = vertex.id;
    m_icon->setPixmap(panelIcon(kindIcon(vertex.type), kindColour(vertex.type)).pixmap(22, 22));
    // A vertex titled "Plan" of type "note" reads "Plan (NOTE)".
    m_title->setText(vertex.title + QStringLiteral(" (") + vertex.type.toUpper() + u')');
    m_created->setText(QStringLiteral("생성날짜: ") + vertex.createdAt);
    // The width is fixed, so only the height follows the new text, growing when a long title
    // wraps.
    adjustSize();
}

QString GraphHoverCard::titleLine() const
{
    return m_title->text();
}

QString GraphHoverCard::createdLine() const
{
    return m_created->text();
}

} // namespace hl

#include "moc_graph_hover_card.cpp"
