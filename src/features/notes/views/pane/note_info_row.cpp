/*
 * Draws the facts about the current note in one line above the editor and decides which of them
 * fit. render() throws the whole body away and builds a new one from the view model, at
 * construction and on each changed signal. fitWidth() then compares the body's needed width with
 * the scroll area's viewport and hides droppable parts in order; it runs again on resizes and when
 * the body's content asks for a new layout. Clicks change nothing here: they leave as signals, and
 * the result returns as a change of the view model.
 */
#include "features/notes/views/pane/note_info_row.h"

#include "features/accounts/views/profile_block.h"
#include "features/notes/view_models/note_pane_facts.h"
#include "features/notes/view_models/note_pane_view_model.h"
#include "features/notes/views/pane/note_contributors_block.h"
#include "features/notes/views/pane/note_stat_item.h"
#include "features/notes/views/pane/note_visibility_switch.h"
#include "ui/panel_icon.h"
#include "ui/theme_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hl {

namespace {

QLabel *infoRowCaption(const QString &text, QWidget *parent)
{
    auto *caption = new QLabel(text, parent);
    caption->setStyleSheet(
        theme::styleSheet(QStringLiteral("color:%1; font-size:11px;"), {theme::secondaryText}));
    return caption;
}

// The publisher's name keeps room for a few characters before anything else of the row goes.
constexpr int publisherMinimumWidth = 150;

// Adds a captioned block to the row and returns its column, so the caller can put the value under
// the caption. The column's parentWidget() is the block itself, which is how render() gets hold of
// it for m_droppable.
QVBoxLayout *infoRowBlock(QHBoxLayout *row, QWidget *parent, const QString &caption)
{
    auto *block = new QWidget(parent);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(4);
    column->addWidget(infoRowCaption(caption, block));
    row->addWidget(block);
    return column;
}

} // namespace

NoteInfoRow::NoteInfoRow(ProviderContainer &providers, NotePaneViewModel &viewModel,
                         std::shared_ptr<richtext::ImageStore> images, QWidget *parent)
    : QWidget(parent), m_providers(providers), m_viewModel(viewModel), m_images(std::move(images))
{
    setObjectName(QStringLiteral("noteInfoRow"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setStyleSheet(theme::styleSheet(QStringLiteral("QScrollArea { background:%2; border:none;"
                                                           " border-bottom:1px solid %1; }"),
                                            {theme::divider, theme::pageBackground}));
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("noteInfoRowContent"));
    content->setStyleSheet(
        theme::styleSheet(QStringLiteral("#noteInfoRowContent { background:%1; }"), {theme::pageBackground}));
    m_frame = new QHBoxLayout(content);
    m_frame->setContentsMargins(16, 8, 16, 8);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    m_viewport = scroll->viewport();
    // The row is resized before its scroll area lays out the viewport: fit again once the viewport
    // has its new width, or a row narrowed in one step keeps what no longer fits.
    m_viewport->installEventFilter(this);
    // The height does not depend on the content, so a rebuild or a dropped part never moves the
    // editor below.
    setFixedHeight(88);
    connect(&m_viewModel, &NotePaneViewModel::changed, this, &NoteInfoRow::render);
    render();
}

// Returns the line so that it can be hidden together with the part it belongs to.
QFrame *NoteInfoRow::addDivider(QHBoxLayout *row, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setStyleSheet(theme::styleSheet(QStringLiteral("color:%1;"), {theme::divider}));
    row->addWidget(line);
    return line;
}

void NoteInfoRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitWidth();
}

// Watches two objects: the body for layout requests and the viewport for resizes. The fitting
// after a layout request is queued, so that it runs after the body has handled the request itself.
// Requests from an old body no longer match m_body and are ignored. Events are passed on, not
// consumed.
bool NoteInfoRow::eventFilter(QObject *watched, QEvent *event)
{
    // Names and counts arrive after the row is built and widen it.
    if (watched == m_body && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &NoteInfoRow::fitWidth, Qt::QueuedConnection);
    if (watched == m_viewport && event->type() == QEvent::Resize)
        fitWidth();
    return QWidget::eventFilter(watched, event);
}

// Hides parts from the front of m_droppable until the rest fits, and shows again those that have
// room. Calling it repeatedly with the same content and width gives the same result.
void NoteInfoRow::fitWidth()
{
    // A private note has no droppable parts, so its row is left alone.
    if (!m_body || m_droppable.isEmpty())
        return;
    const int spacing = m_body->layout()->spacing();
    // Each widget costs one spacing besides its own width, because the row's layout puts a gap
    // next to it.
    const auto widthOf = [spacing](const QList<QWidget *> &part) {
        int width = 0;
        for (const QWidget *widget : part)
            width += widget->minimumSizeHint().width() + spacing;
        return width;
    };
    // What the row needs with every part shown, whichever show now: the decision never depends on
    // the last one, so showing and hiding cannot feed back into it.
    int needed = m_body->minimumSizeHint().width() + m_frame->contentsMargins().left() +
                 m_frame->contentsMargins().right();
    // The layout leaves hidden widgets out of the body's minimum, so their widths are added back.
    // The first widget speaks for its whole part, since the widgets of a part are shown and hidden
    // together.
    for (const QList<QWidget *> &part : m_droppable) {
        if (part.constFirst()->isHidden())
            needed += widthOf(part);
    }
    const int available = m_viewport->width();
    for (const QList<QWidget *> &part : m_droppable) {
        // With 900 needed and 700 available, dropping a first part of 120 leaves 780, which is
        // still too wide; dropping a second of 110 leaves 670, which fits. From there needed no
        // longer changes, so the remaining parts are all kept.
        const bool keep = needed <= available;
        if (!keep)
            needed -= widthOf(part);
        for (QWidget *widget : part) {
            // Only real changes are applied, because showing or hiding a widget causes another
            // layout request, which would bring the event filter back here again and again.
            if (widget->isHidden() == keep)
                widget->setVisible(keep);
        }
    }
}

// Builds the row from nothing, so no part has to be updated in place. Pointers to the old parts
// become invalid with each call, and callers should fetch them again through the accessors.
void NoteInfoRow::render()
{
    // The switch that asked for this change may still be inside its click: let it finish first.
    if (m_body) {
        // Hidden at once so that it takes no room beside its successor, since deleteLater() frees
        // it only when control is back in the event loop.
        m_body->hide();
        m_body->deleteLater();
    }
    // Reset before the rebuild because a branch below may not make the part again; a private note,
    // for example, must report no likes tile.
    m_switch = nullptr;
    m_droppable.clear();
    m_likes = nullptr;
    m_quotes = nullptr;
    m_contributors = nullptr;
    m_latestUpdate = nullptr;
    m_body = new QWidget(m_frame->parentWidget());
    m_body->installEventFilter(this);
    m_frame->addWidget(m_body);
    auto *row = new QHBoxLayout(m_body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const NoteModel &note = m_viewModel.note();
    const QString noteId = m_viewModel.noteId();

    if (note.isShared) {
        ProfileBlock::Options publisher;
        publisher.caption = QStringLiteral("Publisher");
        publisher.errorText = QStringLiteral("Error: ");
        auto *publisherBlock = new ProfileBlock(m_providers, note.creatorId, publisher, m_images, m_body);
        publisherBlock->setMinimumWidth(publisherMinimumWidth);
        row->addWidget(publisherBlock);
        QFrame *updatedLine = addDivider(row, m_body);
        QVBoxLayout *updated = infoRowBlock(row, m_body, QStringLiteral("Latest Update"));
        m_latestUpdate = new QLabel(latestUpdateText(note.createdAt), m_body);
        m_latestUpdate->setObjectName(QStringLiteral("latestUpdate"));
        m_latestUpdate->setStyleSheet(QStringLiteral("font-weight:bold;"));
        updated->addWidget(m_latestUpdate);
        updated->addStretch();
        QFrame *contributorsLine = addDivider(row, m_body);
        m_contributors = new NoteContributorsBlock(m_providers, noteId, m_images, m_body);
        row->addWidget(m_contributors);
        // The stretch takes the spare width, keeping the publisher's side at the left and the
        // likes, quotes and switch at the right.
        row->addStretch();

        QVBoxLayout *likes = infoRowBlock(row, m_body, QStringLiteral("Likes"));
        m_likes = new NoteStatItem(
            m_providers, QString::number(note.likesCount), QStringLiteral("LIKES"),
            panelIcon(PanelIcon::ThumbUp, theme::actionButton), [this] { Q_EMIT likeRequested(); }, noteId,
            m_body);
        m_likes->setObjectName(QStringLiteral("likesTile"));
        likes->addWidget(m_likes);
        QFrame *quotesLine = addDivider(row, m_body);
        QVBoxLayout *quotes = infoRowBlock(row, m_body, QStringLiteral("Quoted"));
        m_quotes = new NoteStatItem(m_providers, QStringLiteral("0"), QStringLiteral("QUOTED"),
                                    panelIcon(PanelIcon::Quote, theme::actionButton), {}, noteId, m_body);
        m_quotes->setObjectName(QStringLiteral("quotesTile"));
        quotes->addWidget(m_quotes);
        // The order is the order of dropping. Each part begins with its block, whose hidden state
        // fitWidth() reads. The likes have no line of their own: the one after them separates the
        // quotes and goes with these.
        m_droppable = {{quotes->parentWidget(), quotesLine},
                       {updated->parentWidget(), updatedLine},
                       {m_contributors, contributorsLine},
                       {likes->parentWidget()}};
    } else {
        row->addStretch();
    }

    if (m_viewModel.isOwner()) {
        // For a private note the switch stands alone, so there is nothing to divide it from.
        if (note.isShared)
            addDivider(row, m_body);
        QVBoxLayout *visibility = infoRowBlock(row, m_body, QString());
        m_switch = new NoteVisibilitySwitch(m_body);
        // The switch shows the note's stored state, not the click; it is set from isShared again
        // at each rebuild.
        m_switch->setShared(note.isShared);
        // Disabled while a change is under way, so that the user cannot ask for a second one; the
        // pane checks the same flag.
        m_switch->setEnabled(!m_viewModel.isSharePending());
        connect(m_switch, &QAbstractButton::clicked, this, &NoteInfoRow::shareToggleRequested);
        visibility->addWidget(m_switch);
    }
    // A child made under a parent that is already visible stays hidden until it is shown, so a
    // rebuild has to do this itself. It comes before fitWidth(), which then measures and hides
    // parts of a shown body.
    m_body->show();
    fitWidth();
}

} // namespace hl

#include "moc_note_info_row.cpp"
