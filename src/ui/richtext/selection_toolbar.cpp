/*
 * Builds the row of formatting controls for the selection and keeps them in step with the
 * controller. Choices go one way, through formatSelection(), and refresh() brings the resulting
 * style back from selectionStyle(), at construction and on selectionChanged. The controls store no
 * formatting of their own: item data and format keys link them to the document's attributes.
 */
#include "ui/richtext/selection_toolbar.h"

#include "ui/richtext/color_palette_dialog.h"
#include "ui/richtext/rich_text_controller.h"
#include "ui/theme_colors.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace hl::richtext {

namespace {

// Sets the order of the alignment menu and is also the list of values _getSelectedAlignment()
// accepts.
const QStringList kAlignments{QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right"),
                              QStringLiteral("justify")};

// Four lines set the way the alignment sets text.
QIcon alignmentIcon(const QString &alignment)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(theme::toolIcon, 2));
    const int widths[] = {16, 10, 16, 10};
    for (int i = 0; i < 4; ++i) {
        const int width = alignment == QLatin1String("justify") ? 16 : widths[i];
        // Lines run between x 2 and 18. For a width of 10, left gives 2 to 12, center 5 to 15 and
        // right 8 to 18; justify uses the full 16 for all four.
        int left = 2;
        if (alignment == QLatin1String("center"))
            left = 10 - width / 2;
        else if (alignment == QLatin1String("right"))
            left = 18 - width;
        painter.drawLine(left, 3 + i * 4 + 1, left + width, 3 + i * 4 + 1);
    }
    return QIcon(pixmap);
}

// A letter drawn the way its format looks.
QIcon letterIcon(const QString &letter, const QString &key, const QColor &underline = {})
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font;
    font.setPixelSize(15);
    // An empty key matches none of these and leaves the letter plain, as the two colour buttons
    // need.
    font.setBold(key == QLatin1String("bold"));
    font.setItalic(key == QLatin1String("italic"));
    font.setUnderline(key == QLatin1String("underline"));
    painter.setFont(font);
    painter.setPen(theme::toolIcon);
    // The text box ends at y 17, leaving the bottom of the 20 pixel icon for the colour bar at 16
    // to 18. The default QColor is invalid and draws no bar.
    painter.drawText(QRect(0, 0, 20, 17), Qt::AlignCenter, letter);
    if (underline.isValid())
        painter.fillRect(QRect(3, 16, 14, 3), underline);
    return QIcon(pixmap);
}

QToolButton *toolButton(QWidget *parent, const QIcon &icon, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setIcon(icon);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

SelectionToolbar::SelectionToolbar(RichTextController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_heading(new QComboBox(this))
    , m_alignment(toolButton(this, alignmentIcon(QStringLiteral("left")), QStringLiteral("Alignment")))
    , m_textColor(toolButton(this, letterIcon(QStringLiteral("A"), {}, theme::textColourMark),
                             QStringLiteral("Text color")))
    , m_background(toolButton(this, letterIcon(QStringLiteral("A"), {}, theme::highlightMark),
                              QStringLiteral("Background color")))
{
    // A child widget doesn't paint its background by default, so the editor's text would show
    // through.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, theme::cardBackground);
    setPalette(colours);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(2);

    // The second argument is the value refresh() looks up with findData(), so it must match what
    // _getCurrentHeaderValue() returns.
    m_heading->addItem(QStringLiteral("Normal"), QStringLiteral("normal"));
    m_heading->addItem(QStringLiteral("Heading 1"), QStringLiteral("h1"));
    m_heading->addItem(QStringLiteral("Heading 2"), QStringLiteral("h2"));
    m_heading->addItem(QStringLiteral("Heading 3"), QStringLiteral("h3"));
    // activated fires on a user's choice and not on setCurrentIndex(), so refresh() can move the
    // selection without formatting the text.
    connect(m_heading, &QComboBox::activated, this,
            [this](int index) { chooseHeading(m_heading->itemData(index).toString()); });
    row->addWidget(m_heading);

    for (const auto &[key, letter, tip] :
         {std::tuple{"bold", "B", "Bold"}, std::tuple{"italic", "I", "Italic"},
          std::tuple{"underline", "U", "Underline"}}) {
        const QString name = QLatin1String(key);
        QToolButton *button = toolButton(this, letterIcon(QLatin1String(letter), name), QLatin1String(tip));
        button->setCheckable(true);
        // clicked, unlike toggled, stays silent when refresh() calls setChecked(). The name is
        // captured by value because the button outlives the loop.
        connect(button, &QToolButton::clicked, this, [this, name] { toggle(name); });
        m_toggles.append({name, button});
        row->addWidget(button);
    }

    // setMenu() doesn't take ownership, so the button is made the menu's parent.
    auto *alignments = new QMenu(m_alignment);
    for (const QString &alignment : kAlignments) {
        QAction *action = alignments->addAction(alignmentIcon(alignment), QString());
        action->setData(alignment);
        action->setToolTip(alignment);
        connect(action, &QAction::triggered, this,
                [this, alignment] { m_controller->formatSelection(QStringLiteral("align"), alignment); });
    }
    m_alignment->setMenu(alignments);
    m_alignment->setPopupMode(QToolButton::InstantPopup);
    row->addWidget(m_alignment);

    connect(m_textColor, &QToolButton::clicked, this,
            [this] { openColorDialog(QStringLiteral("텍스트 색상 선택"), QStringLiteral("color")); });
    connect(m_background, &QToolButton::clicked, this,
            [this] { openColorDialog(QStringLiteral("배경색 선택"), QStringLiteral("background")); });
    row->addWidget(m_textColor);
    row->addWidget(m_background);

    connect(controller, &RichTextController::selectionChanged, this, &SelectionToolbar::refresh);
    refresh();
}

QToolButton *SelectionToolbar::toggleButton(const QString &key) const
{
    for (const auto &[name, button] : m_toggles) {
        if (name == key)
            return button;
    }
    return nullptr;
}

// A missing header or a level outside 1 to 3 reads as normal, so findData() in refresh() has an
// entry to find.
QString SelectionToolbar::_getCurrentHeaderValue() const
{
    const QJsonValue header = m_controller->selectionStyle().value(QStringLiteral("header"));
    if (header == QJsonValue(1))
        return QStringLiteral("h1");
    if (header == QJsonValue(2))
        return QStringLiteral("h2");
    if (header == QJsonValue(3))
        return QStringLiteral("h3");
    return QStringLiteral("normal");
}

// A missing alignment becomes an empty string, which isn't in the list and so falls back to left.
QString SelectionToolbar::_getSelectedAlignment() const
{
    const QString align = m_controller->selectionStyle().value(QStringLiteral("align")).toString();
    return kAlignments.contains(align) ? align : QStringLiteral("left");
}

void SelectionToolbar::refresh()
{
    const QJsonObject style = m_controller->selectionStyle();
    m_heading->setCurrentIndex(m_heading->findData(_getCurrentHeaderValue()));
    // A click has already flipped the button by itself; this sets it to what the style really
    // contains.
    for (const auto &[key, button] : m_toggles)
        button->setChecked(style.contains(key));
    m_alignment->setIcon(alignmentIcon(_getSelectedAlignment()));
}

void SelectionToolbar::chooseHeading(const QString &value)
{
    const QString header = QStringLiteral("header");
    if (value == QLatin1String("normal")) {
        // Without this test, choosing Normal on text that has no header would still send a format
        // change.
        if (m_controller->selectionStyle().contains(header))
            m_controller->formatSelection(header, QJsonValue());
        return;
    }
    // Drops the leading letter: "h2" becomes "2" and then the number 2, the form
    // _getCurrentHeaderValue() compares with.
    m_controller->formatSelection(header, value.mid(1).toInt());
}

// Decides from the selection's style, not from the button's checked state, which the click has
// already changed.
void SelectionToolbar::toggle(const QString &key)
{
    const bool has = m_controller->selectionStyle().contains(key);
    m_controller->formatSelection(key, has ? QJsonValue() : QJsonValue(true));
}

void SelectionToolbar::openColorDialog(const QString &title, const QString &key)
{
    auto *dialog = new ColorPaletteDialog(title, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the colour arrives later and applies to the selection at that
    // moment. The key is captured by value because the caller's string is gone by then.
    connect(dialog, &ColorPaletteDialog::colorChosen, this,
            [this, key](const QString &value) { m_controller->formatSelection(key, value); });
    dialog->open();
}

} // namespace hl::richtext

#include "moc_selection_toolbar.cpp"
