/*
 * Builds a fixed-size frameless window from a header row, a one-pixel divider and a content layout
 * that takes the remaining height. Subclasses fill the content once this constructor has run,
 * either directly or through a scrolling column whose layout they are handed. The window itself is
 * translucent, and the paint handler supplies the visible panel.
 */
#include "features/ai/views/source_dialog.h"

#include "ui/rounded_panel.h"
#include "ui/theme_colors.h"
#include "ui/theme_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

SourceDialog::SourceDialog(const QString &title, ChatIcon icon, const QColor &iconColour, QSize size,
                           QWidget *parent)
    : QDialog(parent), m_content(new QVBoxLayout)
{
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Leaves the area that paintEvent doesn't cover see-through; in an opaque window the rounded
    // corners would sit on a filled rectangle.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(size);

    auto *iconLabel = new QLabel(this);
    iconLabel->setPixmap(chatIcon(icon, iconColour).pixmap(24, 24));
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    QFont titleFont = titleLabel->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    titleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(theme::text.name()));
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoRaise(true);
    close->setIcon(chatIcon(ChatIcon::Close, theme::grey));
    close->setIconSize(QSize(20, 20));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(iconLabel);
    header->addWidget(titleLabel, 1);
    header->addWidget(close);

    auto *line = new QFrame(this);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(theme::lightGrey.name()));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addLayout(header);
    column->addWidget(line);
    // m_content was created without a parent; adding it here hands it to the column layout, which
    // then owns it.
    column->addLayout(m_content, 1);
}

void SourceDialog::paintEvent(QPaintEvent *)
{
    paintRoundedPanel(*this, theme::pageBackground, 16);
}

QVBoxLayout *SourceDialog::addScrollingColumn(int spacing)
{
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The inner widget follows the viewport's width, so cards wrap their text to fit; with the
    // horizontal bar off, anything wider could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *column = new QWidget(scroll);
    column->setObjectName(QStringLiteral("sourceColumn"));
    column->setStyleSheet(
        theme::styleSheet(QStringLiteral("#sourceColumn { background: %1; }"), {theme::pageBackground}));
    auto *layout = new QVBoxLayout(column);
    // The 4 on the right keeps cards off the vertical scroll bar.
    layout->setContentsMargins(0, 0, 4, 0);
    layout->setSpacing(spacing);
    scroll->setWidget(column);
    m_content->addWidget(scroll, 1);
    return layout;
}

} // namespace hl

#include "moc_source_dialog.cpp"
