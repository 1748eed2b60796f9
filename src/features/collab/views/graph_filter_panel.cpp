/*
 * Builds the filter controls and keeps one GraphFilter in step with them. Typing or flipping a
 * switch updates that filter and emits it whole through filterChanged, so a receiver can replace
 * its copy without merging. Resetting puts the controls and the filter back together and emits
 * once. The counts are plain labels set from outside and play no part in the filter.
 */
#include "features/collab/views/graph_filter_panel.h"

#include "features/collab/views/toggle_switch.h"
#include "ui/panel_icon.h"
#include "ui/theme_style.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

namespace {

QToolButton *iconButton(PanelIcon icon, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(panelIcon(icon, theme::textOnDark));
    button->setIconSize(QSize(18, 18));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// The search field and both buttons are created in the initializer list, while the switches and
// count labels come from addToggle in the body, so nothing may read the latter before those calls.
GraphFilterPanel::GraphFilterPanel(QWidget *parent)
    : QFrame(parent)
    , m_search(new QLineEdit(this))
    , m_refresh(iconButton(PanelIcon::Refresh, QStringLiteral("Refresh"), this))
    , m_close(iconButton(PanelIcon::Close, QStringLiteral("Close"), this))
{
    setObjectName(QStringLiteral("graphFilterPanel"));
    setStyleSheet(theme::styleSheet(
        QStringLiteral("#graphFilterPanel { background: %1; }"
                       "QLabel { color: %3; }"
                       "QLineEdit { background: %2; color: %3; border-radius: 6px; padding: 6px; }"),
        {theme::filterPanel, theme::filterField, theme::textOnDark}));
    setFixedWidth(panelWidth);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(20);
    shadow->setOffset(-4, 0);
    setGraphicsEffect(shadow);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Filters"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    header->addWidget(title, 1);
    header->addWidget(m_refresh);
    header->addWidget(m_close);
    column->addLayout(header);

    m_search->setPlaceholderText(QStringLiteral("Search..."));
    m_search->addAction(panelIcon(PanelIcon::Search, theme::filterText), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    column->addWidget(m_search);

    auto *sectionTitle = new QLabel(QStringLiteral("Node Types"), this);
    sectionTitle->setStyleSheet(
        theme::styleSheet(QStringLiteral("font-weight: bold; color: %1;"), {theme::filterText}));
    column->addWidget(sectionTitle);
    auto *section = new QVBoxLayout;
    section->setSpacing(8);
    // The second argument picks the icon and colour, the third is the text shown; the count label
    // comes back through the last one.
    m_notes = addToggle(section, QStringLiteral("note"), QStringLiteral("Notes"), m_notesCount);
    m_canvases = addToggle(section, QStringLiteral("canvas"), QStringLiteral("Canvases"), m_canvasesCount);
    m_pdfs = addToggle(section, QStringLiteral("pdf"), QStringLiteral("PDFs"), m_pdfsCount);
    column->addLayout(section);
    column->addStretch();

    // Only the search text changes here; the kind flags keep what readSwitches or reset last
    // stored.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filter.searchText = text;
        Q_EMIT filterChanged(m_filter);
    });
    connect(m_refresh, &QToolButton::clicked, this, &GraphFilterPanel::reset);
    connect(m_close, &QToolButton::clicked, this, &GraphFilterPanel::closeRequested);
    // Has to follow the addToggle calls, which create the three labels this writes to.
    setCounts(0, 0, 0);
}

// Adds one row of icon, name, count and switch to the section. The new count label is handed back
// through `count`, the switch as the return value, and both are children of the panel.
ToggleSwitch *GraphFilterPanel::addToggle(QVBoxLayout *section, const QString &type, const QString &label,
                                          QLabel *&count)
{
    auto *row = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(panelIcon(kindIcon(type), kindColour(type)).pixmap(20, 20));
    row->addWidget(icon);
    row->addWidget(new QLabel(label, this), 1);
    count = new QLabel(this);
    count->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::filterText}));
    row->addWidget(count);
    auto *toggle = new ToggleSwitch(this);
    // Switched on before the signal is connected: readSwitches reads all three switches, and the
    // later ones do not exist yet while the first row is being built.
    toggle->setChecked(true);
    toggle->setAccessibleName(label);
    row->addWidget(toggle);
    section->addLayout(row);
    connect(toggle, &ToggleSwitch::toggled, this, &GraphFilterPanel::readSwitches);
    return toggle;
}

void GraphFilterPanel::setCounts(qsizetype notes, qsizetype canvases, qsizetype pdfs)
{
    m_notesCount->setText(QString::number(notes));
    m_canvasesCount->setText(QString::number(canvases));
    m_pdfsCount->setText(QString::number(pdfs));
}

// Compares with the names shown on the rows, not the type strings: "Notes" finds a count, while
// "note" gives an empty string.
QString GraphFilterPanel::countText(const QString &kind) const
{
    if (kind == u"Notes")
        return m_notesCount->text();
    if (kind == u"Canvases")
        return m_canvasesCount->text();
    if (kind == u"PDFs")
        return m_pdfsCount->text();
    return {};
}

// One slot serves all three switches, so it rereads each of them instead of working out which one
// changed. The search text in the filter is left alone.
void GraphFilterPanel::readSwitches()
{
    m_filter.notes = m_notes->isChecked();
    m_filter.canvases = m_canvases->isChecked();
    m_filter.pdfs = m_pdfs->isChecked();
    Q_EMIT filterChanged(m_filter);
}

void GraphFilterPanel::reset()
{
    {
        // Without the blockers, clearing the field and turning switches back on could each emit a
        // half-reset filter. They cover the child widgets only and end with this scope, so the
        // panel's own signal below still goes out.
        const QSignalBlocker searchQuiet(m_search);
        const QSignalBlocker notesQuiet(m_notes);
        const QSignalBlocker canvasesQuiet(m_canvases);
        const QSignalBlocker pdfsQuiet(m_pdfs);
        m_search->clear();
        m_notes->setChecked(true);
        m_canvases->setChecked(true);
        m_pdfs->setChecked(true);
    }
    // The blocked signals updated nothing, so the filter is reset by hand. Its default must match
    // what the controls now show: no search text and every kind on.
    m_filter = GraphFilter();
    Q_EMIT filterChanged(m_filter);
}

} // namespace hl

#include "moc_graph_filter_panel.cpp"
