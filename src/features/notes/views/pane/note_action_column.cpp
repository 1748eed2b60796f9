/*
 * Builds the floating buttons once and afterwards only shows or hides them through setState. The
 * order of the addAction calls fixes the order of m_buttons, and setState pairs that list with an
 * array of flags by position, so both must change together. Clicks leave as signals; the main
 * button does not open the column itself but asks for it, and the caller answers with setState.
 * The query methods read the result back from the widgets' hidden flags.
 */
#include "features/notes/views/pane/note_action_column.h"

#include "features/notes/views/pane/note_pane_glyph.h"
#include "features/notes/views/pane/rotating_plus_button.h"
#include "ui/panel_icon.h"
#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

namespace {
// The corner radius and the badge position are derived from this side.
constexpr int actionButtonSide = 40;
}

NoteActionColumn::NoteActionColumn(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("noteActionColumn"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A box of its own lets setState hide the whole group together with its margins.
    auto *actionsBox = new QWidget(this);
    m_actions = new QVBoxLayout(actionsBox);
    m_actions->setContentsMargins(0, 0, 8, 8);
    m_actions->setSpacing(8);
    column->addWidget(actionsBox, 0, Qt::AlignRight);

    addAction(QStringLiteral("Create Merge Request"), int(NotePaneGlyph::PullRequest), theme::success,
              &NoteActionColumn::createMergeRequestRequested);
    addAction(QStringLiteral("create Fork"), int(NotePaneGlyph::Fork), theme::forkAction,
              &NoteActionColumn::createForkRequested);
    // Kept because the badge below becomes a child of this button.
    QToolButton *merge = addAction(QStringLiteral("Merge Requests"), int(NotePaneGlyph::Merge),
                                   theme::success, &NoteActionColumn::mergeRequestsRequested);
    addAction(QStringLiteral("Comments"), int(NotePaneGlyph::SpeechBubble), theme::link,
              &NoteActionColumn::commentsRequested);
    addAction(QStringLiteral("History"), int(NotePaneGlyph::History), theme::historyAction,
              &NoteActionColumn::historyRequested);

    m_badge = new QLabel(merge);
    m_badge->setObjectName(QStringLiteral("mergeRequestBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    // Radius 9 is half of the 18 px side set below, which makes the badge round.
    m_badge->setStyleSheet(theme::styleSheet(QStringLiteral("background:%1; color:%2; border-radius:9px;"
                                                            "font-size:10px; font-weight:bold;"),
                                             {theme::alert, theme::textOnDark}));
    m_badge->setGeometry(actionButtonSide - 16, -2, 18, 18);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(12);
    m_donation = new QPushButton(panelIcon(PanelIcon::Coffee, theme::onAccent),
                                 QStringLiteral("Buy me a coffee"), this);
    m_donation->setObjectName(QStringLiteral("donationButton"));
    m_donation->setCursor(Qt::PointingHandCursor);
    m_donation->setIconSize(QSize(18, 18));
    m_donation->setStyleSheet(
        theme::styleSheet(QStringLiteral("QPushButton { background:%1; color:%2; border:none;"
                                         "border-radius:18px; padding:8px 16px; font-weight:bold; }"),
                          {theme::actionButton, theme::onAccent}));
    connect(m_donation, &QPushButton::clicked, this, &NoteActionColumn::donationRequested);
    bottom->addWidget(m_donation, 0, Qt::AlignVCenter);
    m_main = new RotatingPlusButton(this);
    connect(m_main, &QAbstractButton::clicked, this, &NoteActionColumn::toggleRequested);
    bottom->addWidget(m_main);
    column->addLayout(bottom);
    column->setAlignment(bottom, Qt::AlignRight);
    // Starts closed, so the action buttons are hidden before the caller's first setState.
    setState(NotePaneActions{}, false);
}

// Creates one round button, forwards its click to the given signal and appends it below the
// earlier ones. The glyph travels as an int and is cast back here, which keeps the glyph enum out
// of the header.
QToolButton *NoteActionColumn::addAction(const QString &tooltip, int glyph, const QColor &colour,
                                         void (NoteActionColumn::*signal)())
{
    auto *button = new QToolButton(this);
    button->setToolTip(tooltip);
    // The button has only an icon, so screen readers need the name given separately.
    button->setAccessibleName(tooltip);
    button->setIcon(notePaneGlyphIcon(NotePaneGlyph(glyph), colour));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(actionButtonSide, actionButtonSide);
    button->setCursor(Qt::PointingHandCursor);
    // The colours fill %1 to %3 and the radius fills %4: 40 / 2 = 20 turns the square into a
    // circle.
    button->setStyleSheet(
        theme::styleSheet(QStringLiteral("QToolButton { background:%3; border:1px solid %1;"
                                         "border-radius:%4px; } QToolButton:hover { background:%2; }"),
                          {theme::divider, theme::softBackground, theme::pageBackground})
            .arg(actionButtonSide / 2));
    connect(button, &QToolButton::clicked, this, signal);
    // The layout moves the button from this widget into the actions box, so hiding the box hides
    // it too.
    m_actions->addWidget(button, 0, Qt::AlignRight);
    m_buttons.append(button);
    return button;
}

void NoteActionColumn::setState(const NotePaneActions &actions, bool expanded)
{
    // Same order and length as the addAction calls in the constructor; an action added there needs
    // its flag here, or the loop reads past the end.
    const bool shown[] = {actions.createMergeRequest, actions.createFork, actions.mergeRequests,
                          actions.comments, actions.history};
    bool any = false;
    for (int index = 0; index < m_buttons.size(); ++index) {
        const bool visible = expanded && shown[index];
        m_buttons[index]->setVisible(visible);
        any = any || visible;
    }
    // With nothing to show, even while expanded, the box goes too, and its 8 px margins take no
    // room.
    m_actions->parentWidget()->setVisible(any);
    m_badge->setText(QString::number(actions.openRequestCount));
    // Needs no check of expanded: as a child of the merge button the badge disappears with it.
    m_badge->setVisible(actions.mergeRequests);
    m_donation->setVisible(actions.donation);
    m_main->setOpen(expanded);
    // Fits the widget to the rows now shown, as opening or closing changes its height.
    adjustSize();
}

QToolButton *NoteActionColumn::actionButton(const QString &tooltip) const
{
    for (QToolButton *button : m_buttons) {
        // isHidden tells what setState chose, whereas isVisible would also be false while the
        // window itself is not on screen.
        if (button->toolTip() == tooltip && !button->isHidden() && !m_actions->parentWidget()->isHidden())
            return button;
    }
    return nullptr;
}

QStringList NoteActionColumn::shownActions() const
{
    QStringList tooltips;
    for (QToolButton *button : m_buttons) {
        // The lookup goes by tooltip, so two actions must not share one.
        if (actionButton(button->toolTip()))
            tooltips.append(button->toolTip());
    }
    return tooltips;
}

QString NoteActionColumn::badgeText() const
{
    // The button is tested as well, because the badge's own flag stays set while the column is
    // closed.
    return actionButton(QStringLiteral("Merge Requests")) && !m_badge->isHidden() ? m_badge->text()
                                                                                  : QString();
}

} // namespace hl

#include "moc_note_action_column.cpp"
