/*
 * Builds the title row of a side panel and ties its close button to the caller's callback.
 */
#include "features/chat/views/panel_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace hl {

QWidget *panelHeader(const QString &title, std::function<void()> onClose, QWidget *parent)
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
    // The callback is moved into the connection and lives as long as the button and header do. An
    // empty one is skipped, since calling it would throw.
    QObject::connect(close, &QToolButton::clicked, header, [onClose = std::move(onClose)] {
        if (onClose)
            onClose();
    });
    // The title takes the spare width, which pushes the button to the right edge.
    row->addWidget(label, 1);
    row->addWidget(close);
    return header;
}

} // namespace hl
