/*
 * A combo box that paints its own closed state and colours its menu after one of three looks. The
 * model name in m_current, not the combo box's index, is what gets painted, measured and reported.
 * A pick in the menu runs through choose, which stores the name with setCurrentModel and then
 * calls the callback; setCurrentModel called from outside changes the display without calling it.
 */
#include "features/ai/views/model_dropdown.h"

#include "features/ai/view_models/chat_model_choices.h"
#include "ui/theme_colors.h"

#include <QAbstractItemView>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>

namespace hl {

namespace {

// Material greys.

constexpr int arrowBox = 24;
constexpr int smallText = 12;
constexpr int regularText = 14;

} // namespace

ModelDropdown::ModelDropdown(std::function<void(const QString &)> onChanged, const QString &current,
                             ModelDropdownLook look, QWidget *parent)
    : QComboBox(parent), m_onChanged(std::move(onChanged)), m_current(current), m_look(look)
{
    addItems(chatModelChoices());
    // For a name that is not among the entries findText gives -1 and no entry is current, yet
    // m_current keeps the name and the closed picker still shows it.
    setCurrentIndex(findText(m_current));
    setFocusPolicy(Qt::NoFocus);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    applyLook();
    // The activated signal comes only from the user's picks, so the setCurrentIndex in
    // setCurrentModel cannot lead back into choose. It also comes when the current entry is picked
    // again, and the callback then runs with an unchanged name.
    connect(this, &QComboBox::activated, this, &ModelDropdown::choose);
}

void ModelDropdown::setCurrentModel(const QString &displayName)
{
    // Stored before recolourEntries runs, because that compares each entry with m_current.
    m_current = displayName;
    setCurrentIndex(findText(m_current));
    recolourEntries();
    update();
}

QColor ModelDropdown::menuBackground() const
{
    switch (m_look) {
    case ModelDropdownLook::CommandScreen:
        return theme::darkSurface;
    case ModelDropdownLook::DarkDrawer:
        return theme::excerptText;
    case ModelDropdownLook::NoteSidePanel:
        break;
    }
    return theme::divider;
}

QColor ModelDropdown::entryColor(int row) const
{
    return itemData(row, Qt::ForegroundRole).value<QColor>();
}

QColor ModelDropdown::valueColor() const
{
    return m_look == ModelDropdownLook::NoteSidePanel ? theme::strongText : theme::textOnDark;
}

QColor ModelDropdown::arrowColor() const
{
    switch (m_look) {
    case ModelDropdownLook::CommandScreen:
        return theme::grey;
    case ModelDropdownLook::DarkDrawer:
        return theme::iconOnDark; // white at 70 %, the usual icon on dark
    case ModelDropdownLook::NoteSidePanel:
        break;
    }
    return theme::excerptText;
}

int ModelDropdown::menuRadius() const
{
    return m_look == ModelDropdownLook::CommandScreen ? 10 : 0;
}

void ModelDropdown::applyLook()
{
    QFont textFont = font();
    textFont.setPixelSize(m_look == ModelDropdownLook::CommandScreen ? regularText : smallText);
    setFont(textFont);
    // The menu is a separate view, so it is given the font explicitly to match the closed picker.
    view()->setFont(textFont);
    // A style sheet because the menu's frame ignores the palette under most styles.
    // The entry under the pointer gets a shade of the menu, so the current entry's colour still reads.
    const QColor hover = m_look == ModelDropdownLook::NoteSidePanel ? menuBackground().darker(112)
                                                                    : menuBackground().lighter(130);
    view()->setStyleSheet(
        QStringLiteral("QAbstractItemView { background-color: %1; border: none; outline: none; "
                       "selection-background-color: %2; }")
            .arg(menuBackground().name(), hover.name()));
    recolourEntries();
}

void ModelDropdown::recolourEntries()
{
    for (int row = 0; row < count(); ++row) {
        QColor colour = valueColor();
        // Only the command screen sets the current entry apart, white among grey ones, so its
        // colours must be renewed after every change. The colour is stored in the item itself,
        // where entryColor reads it back.
        if (m_look == ModelDropdownLook::CommandScreen)
            colour = itemText(row) == m_current ? theme::textOnDark : theme::grey;
        setItemData(row, colour, Qt::ForegroundRole);
    }
}

void ModelDropdown::choose(int row)
{
    setCurrentModel(itemText(row));
    if (m_onChanged)
        m_onChanged(m_current);
}

QSize ModelDropdown::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The shown name is measured too, since it may not be in the list. With a widest name of 100
    // pixels and a font height of 17 the hint is 100 + 24 + 4 = 128 wide and 24 + 8 = 32 high.
    int widest = metrics.horizontalAdvance(m_current);
    for (int row = 0; row < count(); ++row)
        widest = std::max(widest, metrics.horizontalAdvance(itemText(row)));
    return {widest + arrowBox + 4, std::max(arrowBox, metrics.height()) + 8};
}

QSize ModelDropdown::minimumSizeHint() const
{
    return sizeHint();
}

void ModelDropdown::showPopup()
{
    // The menu must be shown first: the mask is cut from the popup's rectangle, which is settled
    // only once the base class has placed it.
    QComboBox::showPopup();
    QWidget *popup = view()->window();
    if (menuRadius() == 0 || !popup)
        return;
    QPainterPath outline;
    outline.addRoundedRect(QRectF(popup->rect()), menuRadius(), menuRadius());
    popup->setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void ModelDropdown::paintEvent(QPaintEvent *)
{
    // Only the value and the arrow: the picker has no frame and no underline.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // In a picker of 128 by 32 the arrow box starts at x 104 and y 4, which leaves 104 pixels for
    // the name; a longer one ends in an ellipsis.
    const QRect arrowRect(width() - arrowBox, (height() - arrowBox) / 2, arrowBox, arrowBox);
    const QRect textRect = rect().adjusted(0, 0, -arrowBox, 0);
    painter.setPen(valueColor());
    painter.setFont(font());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(m_current, Qt::ElideRight, textRect.width()));

    // The drop-down triangle, 10 by 5 in the middle of its box.
    const QPointF centre = QRectF(arrowRect).center();
    // The centre is taken in floating point because QRect::center rounds down. For a box at 104, 4
    // it is 116, 16, so the triangle runs from x 111 to 121 and from y 13.5 to 18.5.
    const QPolygonF triangle{centre + QPointF(-5, -2.5), centre + QPointF(5, -2.5), centre + QPointF(0, 2.5)};
    painter.setPen(Qt::NoPen);
    painter.setBrush(arrowColor());
    painter.drawPolygon(triangle);
}

ModelDropdown *createModelDropdown(std::function<void(const QString &)> onChanged, const QString &current,
                                   bool isCommandScreen, bool isDarkTheme, QWidget *parent)
{
    ModelDropdownLook look = ModelDropdownLook::NoteSidePanel;
    if (isCommandScreen)
        look = ModelDropdownLook::CommandScreen;
    else if (isDarkTheme)
        look = ModelDropdownLook::DarkDrawer;
    return new ModelDropdown(std::move(onChanged), current, look, parent);
}

} // namespace hl

#include "moc_model_dropdown.cpp"
