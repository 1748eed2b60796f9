/*
 * Builds a grid of swatch buttons from the note palette, each drawn as an icon and tied to its
 * stored colour text. A click emits that text first and accepts the dialog after, so directly
 * connected slots run before it closes.
 */
#include "ui/richtext/color_palette_dialog.h"

#include "ui/richtext/color_palette.h"
#include "ui/theme_colors.h"
#include "ui/theme_palettes.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl::richtext {

namespace {

constexpr int kColumns = 4;
constexpr int kSwatchSize = 36;

QIcon swatchIcon(const QColor &color)
{
    QPixmap pixmap(kSwatchSize, kSwatchSize);
    // A new pixmap starts with undefined pixels, which would show in the corners around the
    // circle.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::strongBorder, 1));
    painter.setBrush(color);
    // The outline is centred on the ellipse's edge, so the one-pixel inset keeps it from being
    // clipped.
    painter.drawEllipse(QRectF(1, 1, kSwatchSize - 2, kSwatchSize - 2));
    return QIcon(pixmap);
}

} // namespace

ColorPaletteDialog::ColorPaletteDialog(const QString &title, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    QFont font = heading->font();
    font.setPixelSize(18);
    heading->setFont(font);
    layout->addWidget(heading);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    const QList<QColor> palette = theme::notePalette();
    for (int i = 0; i < palette.size(); ++i) {
        const QString value = storedColorValue(palette.at(i));
        auto *swatch = new QToolButton(this);
        swatch->setObjectName(value);
        swatch->setIcon(swatchIcon(palette.at(i)));
        swatch->setIconSize(QSize(kSwatchSize, kSwatchSize));
        swatch->setAutoRaise(true);
        swatch->setToolTip(value);
        // The value is captured by copy because the loop's variable is gone when a click comes.
        connect(swatch, &QToolButton::clicked, this, [this, value] {
            Q_EMIT colorChosen(value);
            accept();
        });
        // Fills row by row: swatch 5 lands in row 1, column 1.
        grid->addWidget(swatch, i / kColumns, i % kColumns);
    }
}

} // namespace hl::richtext

#include "moc_color_palette_dialog.cpp"
