/*
 * Builds a fixed-width scrolling column with the logo on top and one button below it for each row
 * of entries(). Clicks leave as signals, logoTapped() or locationChosen() with the row's location,
 * and the rail itself changes no page. A button is found again through its tooltip, so the
 * tooltips must stay distinct.
 */
#include "features/shell/views/navigation_rail.h"

#include "ui/glyph.h"
#include "ui/theme_style.h"

#include <QIcon>
#include <QToolButton>
#include <QVBoxLayout>

// The assets are compiled into a static library, whose resource registration nothing else pulls in.
static void registerAssets()
{
    // The macro declares the function it calls, so it has to stay outside the namespace: within hl
    // it would name a function of hl that does not exist, and linking would fail.
    Q_INIT_RESOURCE(assets);
}

namespace hl {

namespace {

constexpr int entryHeight = 56;
constexpr int emojiPixelSize = 18;
constexpr int sparklesSide = 24;

} // namespace

// The order of the rows is the order on screen. The list is built on the first call and then
// shared, so the returned reference stays valid.
const QList<NavigationRail::Entry> &NavigationRail::entries()
{
    static const QList<Entry> all{
        {QStringLiteral("💬"), QStringLiteral("Chat"), QStringLiteral("/command")},
        {QString(), QStringLiteral("Automation"), QStringLiteral("/automation")},
        {QStringLiteral("📋"), QStringLiteral("Board"), QStringLiteral("/board")},
        {QStringLiteral("🗓️"), QStringLiteral("Calendar"), QStringLiteral("/calendar")},
        {QStringLiteral("📑"), QStringLiteral("Note"), QStringLiteral("/notes")},
        {QStringLiteral("⚙️"), QStringLiteral("Setting"), QStringLiteral("/settings")},
    };
    return all;
}

NavigationRail::NavigationRail(QWidget *parent) : QScrollArea(parent), m_logo(new QToolButton)
{
    setObjectName(QStringLiteral("navigationRail"));
    setFixedWidth(railWidth);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Stretches the content to the viewport, so its background covers the whole rail even when the
    // entries do not fill it.
    setWidgetResizable(true);
    // Black at 87 %.
    setStyleSheet(
        theme::styleSheet(QStringLiteral("QScrollArea#navigationRail { background: transparent; }"
                                         "QWidget#railContent { background: %1; }"
                                         "QToolButton { border: none; background: transparent; color: %2; }"
                                         "QToolButton:hover { background: %3; }"),
                          {theme::railBackground, theme::textOnDark, theme::railHover}));

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("railContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(0);

    // Must come before the icon below, whose :/ path resolves only against registered resources.
    registerAssets();
    m_logo->setObjectName(QStringLiteral("railLogo"));
    m_logo->setIcon(QIcon(QStringLiteral(":/icons/hearthloom.svg")));
    m_logo->setIconSize(QSize(logoSide, logoSide));
    m_logo->setFixedSize(logoSide, logoSide);
    m_logo->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_logo, 0, Qt::AlignHCenter);
    connect(m_logo, &QToolButton::clicked, this, &NavigationRail::logoTapped);

    for (const Entry &entry : entries()) {
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("railEntry"));
        button->setToolTip(entry.tooltip);
        button->setFixedSize(railWidth, entryHeight);
        button->setCursor(Qt::PointingHandCursor);
        // An empty symbol, as in the Automation row, selects the drawn icon; the other rows show
        // their emoji as button text.
        if (entry.symbol.isEmpty()) {
            button->setIcon(glyphIcon(Glyph::Sparkles, theme::starred));
            button->setIconSize(QSize(sparklesSide, sparklesSide));
        } else {
            button->setText(entry.symbol);
            QFont emoji = button->font();
            emoji.setPixelSize(emojiPixelSize);
            button->setFont(emoji);
        }
        connect(button, &QToolButton::clicked, this,
                [this, location = entry.location] { Q_EMIT locationChosen(location); });
        column->addWidget(button, 0, Qt::AlignHCenter);
        m_entries.append(button);
    }
    // With this gap the content needs 12 + 50 + 6 * 56 + 40 = 438 px. A lower viewport scrolls; in
    // a higher one the stretch takes the rest.
    column->addSpacing(40);
    column->addStretch();
    // The scroll area takes ownership of the content and so of the buttons, which were made
    // without a parent.
    setWidget(content);
}

QToolButton *NavigationRail::entry(const QString &tooltip) const
{
    for (QToolButton *button : m_entries) {
        if (button->toolTip() == tooltip)
            return button;
    }
    return nullptr;
}

} // namespace hl

#include "moc_navigation_rail.cpp"
