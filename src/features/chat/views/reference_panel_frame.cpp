/*
 * Lays out the common frame of the reference panels: styled background, header with close button,
 * and a scrolling column. The caller's panel owns all the widgets made here; the caller gets back
 * the inner layout and adds its cards to it.
 */
#include "features/chat/views/reference_panel_frame.h"

#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

namespace {

QWidget *referencePanelHeader(const QString &title, std::function<void()> onClose, QWidget *parent)
{
    auto *header = new QWidget(parent);
    header->setObjectName(QStringLiteral("panelHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 8, 12);
    auto *label = new QLabel(title, header);
    label->setObjectName(QStringLiteral("panelTitle"));
    QFont font = label->font();
    font.setPixelSize(16);
    font.setBold(true);
    label->setFont(font);
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("panelCloseButton"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    QObject::connect(close, &QToolButton::clicked, header, [onClose = std::move(onClose)] {
        // A panel without a callback keeps its button, but a click does nothing.
        if (onClose)
            onClose();
    });
    row->addWidget(label, 1);
    row->addWidget(close);
    return header;
}

} // namespace

QVBoxLayout *buildReferencePanelFrame(QWidget *panel, const QString &panelName, const QString &title,
                                      std::function<void()> onClose, const QString &cardsName)
{
    panel->setObjectName(panelName);
    // A plain QWidget subclass does not paint a style sheet's background unless this is set.
    panel->setAttribute(Qt::WA_StyledBackground);
    // Filled in two steps: theme::styleSheet() puts the colours in %1 and %2, then arg() puts the
    // panel's name in %3. The name selector keeps the border off the child widgets.
    panel->setStyleSheet(
        theme::styleSheet(QStringLiteral("#%3 { background: %1; border-left: 1px solid %2; }"),
                          {theme::panelBackground, theme::divider})
            .arg(panelName));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(referencePanelHeader(title, std::move(onClose), panel));

    auto *scroll = new QScrollArea(panel);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the column follow the width of the view; with the horizontal bar off, wider cards would
    // be cut.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel's own light background shows under the cards, as it does under the header.
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *cards = new QWidget(scroll);
    cards->setObjectName(cardsName);
    auto *list = new QVBoxLayout(cards);
    // Code that computes text widths inside a card counts on these side margins.
    list->setContentsMargins(referenceCardsMargin, 4, referenceCardsMargin, referenceCardsMargin);
    list->setSpacing(8);
    scroll->setWidget(cards);
    column->addWidget(scroll, 1);
    return list;
}

} // namespace hl
