/*
 * Shows a script in a dialog: a header, tabs for description and code, and a bottom bar with a
 * status and at most two actions. The constructor stores the data and the viewer first, because
 * the build methods read them while putting the widgets together. The contents are built once,
 * from the stored data. The checks canViewCode, canAddToScenario and canEdit decide what is shown
 * and which buttons work, and callbacks given by the caller carry out the actions. The two factory
 * methods choose the action offered: adding for a stored script, editing for a node.
 */
#include "features/automation/views/script_preview_dialog.h"

#include "features/automation/models/custom_script_model.h"
#include "features/automation/models/script_node.h"
#include "features/accounts/views/donation_area.h"
#include "ui/glyph.h"
#include "ui/line_height.h"
#include "ui/markdown_view.h"
#include "ui/panel_icon.h"
#include "ui/rounded_panel.h"
#include "ui/theme_style.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace hl {

namespace {

constexpr qreal panelRadius = 12;
constexpr int panelPadding = 16;

// A centred notice in place of a tab's content: a large icon, a bold title (the label named
// `objectName`) and a line or two under it, all in one colour.
QWidget *notice(const QIcon &icon, const QString &title, const QString &text, const QString &objectName,
                const QColor &colour)
{
    auto *box = new QWidget();
    auto *column = new QVBoxLayout(box);
    // Equal stretches above and below keep the notice in the middle of the tab's height.
    column->addStretch(1);
    auto *mark = new QLabel(box);
    mark->setPixmap(icon.pixmap(64, 64));
    mark->setAlignment(Qt::AlignCenter);
    column->addWidget(mark);
    auto *heading = new QLabel(title, box);
    heading->setObjectName(objectName);
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(
        theme::styleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: bold;"), {colour}));
    column->addWidget(heading);
    auto *line = new QLabel(text, box);
    // The second label's name is derived from the first: noCode gives noCodeText.
    line->setObjectName(objectName + QStringLiteral("Text"));
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    line->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {colour}));
    column->addWidget(line);
    column->addStretch(1);
    return box;
}

// An action of the bottom bar: blue while it may be used, grey and disabled otherwise.
QPushButton *actionButton(const QIcon &icon, const QString &text, const QString &objectName, bool enabled,
                          QWidget *parent)
{
    auto *button = new QPushButton(icon, text, parent);
    button->setObjectName(objectName);
    button->setEnabled(enabled);
    // The colours are chosen once, with no rule for the disabled state, so enabling the button
    // later would leave it grey.
    button->setStyleSheet(theme::styleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 8px; padding: 8px 16px; }"),
        {enabled ? theme::accent : theme::neutralButton, enabled ? theme::textOnDark : theme::hintOnDark}));
    return button;
}

// One code cell: a header with its number and language over its code, read-only but selectable.
QWidget *cellCard(int number, const QString &code, const QFont &mono, const QPixmap &mark, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("cellCard"));
    // Selecting by id keeps the border and background off the child widgets, which a rule without
    // a selector would reach as well.
    card->setStyleSheet(theme::styleSheet(
        QStringLiteral("#cellCard { background: %1; border: 1px solid %2; border-radius: 8px; }"),
        {theme::darkCard, theme::editorBorder}));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(8);
    auto *title = new QHBoxLayout();
    auto *icon = new QLabel(card);
    icon->setPixmap(mark);
    title->addWidget(icon);
    auto *name = new QLabel(QStringLiteral("Cell %1").arg(number), card);
    name->setObjectName(QStringLiteral("cellTitle"));
    name->setStyleSheet(QStringLiteral("font-weight: bold;"));
    title->addWidget(name, 1);
    title->addWidget(new QLabel(QStringLiteral("PYTHON"), card));
    column->addLayout(title);
    auto *text = new QTextEdit(card);
    text->setObjectName(QStringLiteral("cellCode"));
    text->setReadOnly(true);
    text->setFont(mono);
    // Only a cell with no text at all says so; blanks are code and show as they are.
    text->setPlainText(code.isEmpty() ? QStringLiteral("(Empty cell)") : code);
    // Line height belongs to the text blocks, so it is set after the text that makes them.
    setProportionalLineHeight(*text->document(), 140);
    // As tall as its code, at least 50: the list of cells scrolls, not a cell.
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    text->setMinimumHeight(50);
    // Wrapping depends on the width, so the height can't be worked out once; the document reports
    // each new size. A document 201.2 high in a frame of width 1 gives 202 + 2 = 204, while one of
    // 30 gives 32 and stays at 50. Rounding up keeps the last line whole, as there is no scroll
    // bar to reach it.
    QObject::connect(text->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
                     text, [text](const QSizeF &size) {
                         text->setFixedHeight(
                             std::max(50, int(std::ceil(size.height())) + 2 * text->frameWidth()));
                     });
    text->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1; background: %2; border: none;"),
                                          {theme::messageGreen, theme::codeBackground}));
    column->addWidget(text);
    return card;
}

} // namespace

UnifiedScriptPreviewDialog::UnifiedScriptPreviewDialog(ProviderContainer &providers,
                                                       UnifiedScriptData scriptData,
                                                       std::optional<QString> currentUserId,
                                                       std::function<void()> onAddToScenario,
                                                       std::function<void()> onEdit, bool showAddButton,
                                                       bool showEditButton, QWidget *parent)
    : QDialog(parent)
    , m_providers(providers)
    , m_data(std::move(scriptData))
    , m_viewer(std::move(currentUserId))
{
    setObjectName(QStringLiteral("scriptPreview"));
    setWindowTitle(m_data.name);
    // Eighty percent of the parent's window, so 1200 x 900 gives 960 x 720. Without a parent no
    // size is set here.
    if (parent && parent->window())
        resize(parent->window()->size() * 0.8);
    // Set on the dialog, so the rules reach the parts built below. The QLabel rule colours the
    // labels that don't set a colour themselves, such as the script's name and the cell titles.
    setStyleSheet(theme::styleSheet(
        QStringLiteral("QLabel { color: %1; }"
                       " QTabWidget::pane { border: none; }"
                       " QTabBar::tab { height: 48px; padding: 0 16px; color: %2; background: transparent;"
                       " border: none; border-bottom: 2px solid transparent; }"
                       " QTabBar::tab:selected { color: %1; border-bottom: 2px solid %3; }"),
        {theme::textOnDark, theme::hintOnDark, theme::accent}));
    auto *layout = new QVBoxLayout(this);
    // The padding, wider than the corners' radius, keeps every child clear of them.
    layout->setContentsMargins(panelPadding, panelPadding, panelPadding, panelPadding);
    layout->addWidget(buildHeader());
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("previewTabs"));
    // Both tab builders return either the content or a notice, made without a parent because
    // addTab takes ownership.
    tabs->addTab(buildDescription(), panelIcon(PanelIcon::Note, theme::textOnDark),
                 QStringLiteral("Description"));
    tabs->addTab(buildCode(), panelIcon(PanelIcon::Terminal, theme::textOnDark), QStringLiteral("Code"));
    layout->addWidget(tabs, 1);
    layout->addWidget(buildBottomBar(onAddToScenario, onEdit, showAddButton, showEditButton));
}

UnifiedScriptPreviewDialog *UnifiedScriptPreviewDialog::fromCustomScriptModel(
    ProviderContainer &providers, std::optional<QString> currentUserId, std::function<void()> onAddToScenario,
    const CustomScriptModel &script, QWidget *parent)
{
    // The dialog belongs to its parent; without one the caller has to delete it. The empty edit
    // callback and the false flag go together, so the bottom bar offers only adding.
    return new UnifiedScriptPreviewDialog(providers, UnifiedScriptData::fromCustomScriptModel(script),
                                          std::move(currentUserId), std::move(onAddToScenario), {}, true,
                                          false, parent);
}

UnifiedScriptPreviewDialog *UnifiedScriptPreviewDialog::fromScriptNode(ProviderContainer &providers,
                                                                       std::optional<QString> currentUserId,
                                                                       std::function<void()> onEdit,
                                                                       const ScriptNode &node,
                                                                       QWidget *parent)
{
    // The mirror case: no add callback and no add button, only editing, which may still come out
    // disabled when canEdit says no.
    return new UnifiedScriptPreviewDialog(providers, UnifiedScriptData::fromScriptNode(node),
                                          std::move(currentUserId), {}, std::move(onEdit), false, true,
                                          parent);
}

void UnifiedScriptPreviewDialog::paintEvent(QPaintEvent *)
{
    // Paints the rounded background in place of QDialog's own painting; the child widgets are
    // drawn on top of it afterwards.
    paintRoundedPanel(*this, theme::darkPanel, panelRadius);
}

QWidget *UnifiedScriptPreviewDialog::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 8);
    auto *icon = new QLabel(isOwnScript() ? QStringLiteral("</>") : QStringLiteral("◎"), header);
    icon->setFixedSize(24, 24);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: bold;"),
                                          {isOwnScript() ? theme::ownScript : theme::messageGreen}));
    row->addWidget(icon);
    auto *titles = new QVBoxLayout();
    auto *name = new QLabel(m_data.name, header);
    name->setObjectName(QStringLiteral("previewName"));
    name->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    // For another user's script with 3 cells this reads "Shared Script • 3 cells". The count is
    // shown even when the code is hidden.
    auto *subtitle =
        new QLabel((isOwnScript() ? QStringLiteral("Your Script • ") : QStringLiteral("Shared Script • ")) +
                       QString::number(m_data.cells.size()) + QStringLiteral(" cells"),
                   header);
    subtitle->setObjectName(QStringLiteral("previewSubtitle"));
    subtitle->setStyleSheet(QStringLiteral("font-size: 12px;"));
    titles->addWidget(name);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    // A private script has no donation area. The area is given both the script's userId and the
    // viewer.
    if (m_data.isPublic)
        row->addWidget(new DonationArea(m_providers, m_data.userId, m_viewer, header));
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("previewClose"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    return header;
}

QWidget *UnifiedScriptPreviewDialog::buildDescription()
{
    // A missing description and one of blanks only, such as two spaces and a line break, both end
    // in the notice. The trimming serves the test alone; the view gets the text unchanged, as
    // leading blanks carry meaning in Markdown.
    const QString description = m_data.description.value_or(QString());
    if (description.trimmed().isEmpty())
        return notice(panelIcon(PanelIcon::Note, theme::hintOnDark),
                      QStringLiteral("No Description Available"),
                      QStringLiteral("This script does not have a description."),
                      QStringLiteral("noDescription"), theme::hintOnDark);
    auto *view = new MarkdownView();
    view->setObjectName(QStringLiteral("previewDescription"));
    view->setMarkdownText(description);
    view->setStyleSheet(theme::styleSheet(
        QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 8px;"),
        {theme::darkCard, theme::textOnDark, theme::editorBorder}));
    return view;
}

QWidget *UnifiedScriptPreviewDialog::buildCode()
{
    // The permission comes before the test for cells. Hidden code returns here, so its text is not
    // put into a widget, and a hidden script without cells still shows as hidden.
    if (!canViewCode())
        return notice(glyphIcon(Glyph::EyeOff, theme::messageOrange), QStringLiteral("Code Hidden by Author"),
                      QStringLiteral("The author has chosen to keep the source code private.\n"
                                     "You can still use this script in your scenario."),
                      QStringLiteral("codeHidden"), theme::messageOrange);
    if (m_data.cells.isEmpty())
        return notice(panelIcon(PanelIcon::Terminal, theme::hintOnDark), QStringLiteral("No Code Available"),
                      QStringLiteral("This script does not contain any code cells."),
                      QStringLiteral("noCode"), theme::hintOnDark);
    auto *scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("previewCells"));
    // Makes the list follow the viewport's width, on which the wrapping and so the height of each
    // cell depend.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A filled viewport would cover the dialog's own panel colour, which the transparent list lets
    // through.
    scroll->viewport()->setAutoFillBackground(false);
    auto *cells = new QWidget(scroll);
    cells->setObjectName(QStringLiteral("cellList"));
    cells->setStyleSheet(QStringLiteral("#cellList { background: transparent; }"));
    auto *column = new QVBoxLayout(cells);
    column->setSpacing(16);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    // Rendered once for all cells; QPixmap is implicitly shared, so the labels don't copy its
    // pixels.
    const QPixmap codeMark = panelIcon(PanelIcon::Terminal, theme::hintOnDark).pixmap(16, 16);
    for (qsizetype i = 0; i < m_data.cells.size(); ++i)
        column->addWidget(cellCard(int(i) + 1, m_data.cells.at(i), mono, codeMark, cells));
    // Takes the spare height when the cells are few, keeping the cards together at the top.
    column->addStretch(1);
    // Comes after the layout is in place, which a scroll area needs to show the widget properly;
    // it also takes ownership of the list.
    scroll->setWidget(cells);
    return scroll;
}

QWidget *UnifiedScriptPreviewDialog::buildBottomBar(const std::function<void()> &onAdd,
                                                    const std::function<void()> &onEdit, bool showAdd,
                                                    bool showEdit)
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 8, 0, 0);
    // Colour, icon and wording of the strip all follow canViewCode, while each button further down
    // follows its own permission.
    const QColor statusColour = canViewCode() ? theme::messageGreen : theme::messageOrange;
    auto *strip = new QWidget(bar);
    strip->setObjectName(QStringLiteral("previewStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    QColor stripFill = statusColour;
    // 40 of 255 is about 16 percent, so the fill is a faint tint of the status colour, with the
    // text in the full colour.
    stripFill.setAlpha(40);
    strip->setStyleSheet(theme::styleSheet(
        QStringLiteral("#previewStrip { background: %1; border-radius: 8px; } QLabel { color: %2; }"),
        {stripFill, statusColour}));
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(12, 8, 12, 8);
    auto *mark = new QLabel(strip);
    mark->setPixmap((canViewCode() ? glyphIcon(Glyph::CheckCircle, statusColour)
                                   : panelIcon(PanelIcon::Info, statusColour))
                        .pixmap(18, 18));
    stripRow->addWidget(mark);
    auto *status = new QLabel(canViewCode() ? QStringLiteral("You can view and edit this script")
                                            : QStringLiteral("Code is hidden, but you can still use it"),
                              strip);
    status->setObjectName(QStringLiteral("previewStatus"));
    stripRow->addWidget(status, 1);
    row->addWidget(strip, 1);
    // Needs both the flag and a callback, since calling an empty std::function throws. When adding
    // isn't allowed the button stays in place, disabled and with a blocked icon, rather than
    // disappearing.
    if (showAdd && onAdd) {
        auto *add = actionButton(
            glyphIcon(canAddToScenario() ? Glyph::Plus : Glyph::Blocked, theme::textOnDark),
            canAddToScenario() ? QStringLiteral("Add to Scenario") : QStringLiteral("Cannot Add"),
            QStringLiteral("previewAdd"), canAddToScenario(), bar);
        // The lambda keeps its own copy of the callback, as the referenced one ends with the
        // constructor. A click only runs it and doesn't close the dialog here, so that is left to
        // the callback or the user.
        connect(add, &QPushButton::clicked, this, [onAdd] { onAdd(); });
        row->addWidget(add);
    }
    // The same rule for editing, with canEdit in place of canAddToScenario.
    if (showEdit && onEdit) {
        auto *edit =
            actionButton(glyphIcon(canEdit() ? Glyph::Pencil : Glyph::Blocked, theme::textOnDark),
                         canEdit() ? QStringLiteral("Edit Script") : QStringLiteral("Edit Restricted"),
                         QStringLiteral("previewEdit"), canEdit(), bar);
        connect(edit, &QPushButton::clicked, this, [onEdit] { onEdit(); });
        row->addWidget(edit);
    }
    return bar;
}

} // namespace hl

#include "moc_script_preview_dialog.cpp"
