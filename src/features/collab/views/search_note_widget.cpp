/*
 * Presents a search field above two tabs that split the given notes by their creator. Typed text
 * only goes out through a callback; the panel does no filtering and shows whatever list setNotes()
 * last received. Each list change rebuilds the rows of both models and switches each tab between
 * its list and an empty message. A click on a row reports the note's id and then asks the host to
 * close the panel.
 */
#include "features/collab/views/search_note_widget.h"

#include "features/collab/views/note_search_list_model.h"
#include "features/collab/views/note_title_delegate.h"
#include "features/collab/views/shared_note_delegate.h"
#include "ui/panel_icon.h"
#include "ui/row_view.h"
#include "ui/theme_style.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace hl {

const QString SearchNoteWidget::myNotesTab = QStringLiteral("✅  My Notes");
const QString SearchNoteWidget::sharedNotesTab = QStringLiteral("✅  Shared Notes");

namespace {

QLabel *emptyText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::faintText}));
    return label;
}

} // namespace

// The two tabs use the same model class; only the one for other users' notes is told to look up
// authors.
SearchNoteWidget::SearchNoteWidget(ProviderContainer &providers, QString currentUserId, Callbacks callbacks,
                                   QWidget *parent)
    : QFrame(parent)
    , m_providers(providers)
    , m_currentUserId(std::move(currentUserId))
    , m_callbacks(std::move(callbacks))
    , m_field(new QLineEdit(this))
    , m_tabs(new QTabWidget(this))
    , m_myPage(new QStackedWidget(m_tabs))
    , m_myNotes(new NoteSearchListModel(m_providers, false, this))
    , m_myList(new RowView(m_myPage))
    , m_sharedPage(new QStackedWidget(m_tabs))
    , m_sharedNotes(new NoteSearchListModel(m_providers, true, this))
    , m_sharedList(new RowView(m_sharedPage))
{
    setObjectName(QStringLiteral("searchNoteWidget"));
    // Only the first rule is tied to the panel's own name. The others go by type and reach the
    // field, tabs and pages inside it.
    setStyleSheet(theme::styleSheet(
        QStringLiteral("#searchNoteWidget { background: %1; border-radius: 12px; }"
                       "QLineEdit { background: %2; color: %6; border-radius: 8px; padding: 8px; }"
                       "QTabWidget::pane { border: none; background: %1; }"
                       "QTabBar::tab { background: %3; color: %4; padding: 8px 18px; border: none; }"
                       "QTabBar::tab:selected { background: %5; color: %6; }"
                       "QStackedWidget { background: %1; color: %6; border: none; }"),
        {theme::darkPanel, theme::darkSurface, theme::darkTab, theme::secondaryTextOnDark,
         theme::darkTabChosen, theme::textOnDark}));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    setGraphicsEffect(shadow);

    m_field->setPlaceholderText(QStringLiteral("Search notes..."));
    m_field->addAction(panelIcon(PanelIcon::Search, theme::secondaryTextOnDark), QLineEdit::LeadingPosition);
    m_field->setClearButtonEnabled(true);
    // Focusing the panel, as its host does on opening it, puts the caret in the field.
    setFocusProxy(m_field);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_callbacks.onSearchChanged)
            m_callbacks.onSearchChanged(text);
    });

    // Page 0 must be the empty text and page 1 the list: the methods that fill the tabs switch by
    // these numbers. The shared page keeps the same order.
    m_myPage->addWidget(emptyText(QStringLiteral("No My Notes Found"), m_myPage));
    m_myPage->addWidget(m_myList);
    m_myList->setItemDelegate(new NoteTitleDelegate(m_myList));
    m_myList->setModel(m_myNotes);
    // The view may then take one row's size for all of them, which holds only while the delegate
    // gives each row the same height.
    m_myList->setUniformItemSizes(true);

    m_sharedPage->addWidget(emptyText(QStringLiteral("No Shared Notes Found"), m_sharedPage));
    m_sharedPage->addWidget(m_sharedList);
    m_sharedList->setItemDelegate(new SharedNoteDelegate(m_sharedList));
    m_sharedList->setModel(m_sharedNotes);
    m_sharedList->setUniformItemSizes(true);
    // Both models answer IdRole, so one handler serves both lists.
    for (RowView *list : {m_myList, m_sharedList}) {
        connect(list, &RowView::partClicked, this, [this](const QModelIndex &index) {
            choose(index.data(NoteSearchListModel::IdRole).toString());
        });
    }

    m_tabs->addTab(m_myPage, myNotesTab);
    m_tabs->addTab(m_sharedPage, sharedNotesTab);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(m_field);
    column->addWidget(m_tabs, 1);
    // No notes are set yet, so both tabs start on their empty text.
    _buildMyNotesList();
    _buildSharedNotesList();
}

void SearchNoteWidget::setNotes(const QList<NoteModel> &notes)
{
    m_notes = notes;
    _buildMyNotesList();
    _buildSharedNotesList();
}

QList<NoteModel> SearchNoteWidget::_myNotes() const
{
    QList<NoteModel> mine;
    // This test and the one in _sharedNotes() are exact opposites, so a note lands in exactly one
    // tab. The order of the given list is kept.
    for (const NoteModel &note : m_notes)
        if (note.creatorId == m_currentUserId)
            mine.append(note);
    return mine;
}

QList<NoteModel> SearchNoteWidget::_sharedNotes() const
{
    QList<NoteModel> others;
    for (const NoteModel &note : m_notes)
        if (note.creatorId != m_currentUserId)
            others.append(note);
    return others;
}

void SearchNoteWidget::_buildMyNotesList()
{
    QList<NoteSearchRow> rows;
    for (const NoteModel &note : _myNotes())
        rows.append(NoteSearchRow::of(note));
    m_myNotes->setRows(rows);
    // Chosen on each rebuild, so a search without hits brings the message back and the next hit
    // brings back the list.
    m_myPage->setCurrentIndex(rows.isEmpty() ? 0 : 1);
}

void SearchNoteWidget::_buildSharedNotesList()
{
    QList<NoteSearchRow> rows;
    for (const NoteModel &note : _sharedNotes())
        rows.append(NoteSearchRow::of(note));
    m_sharedNotes->setRows(rows);
    m_sharedPage->setCurrentIndex(rows.isEmpty() ? 0 : 1);
}

void SearchNoteWidget::choose(const QString &noteId)
{
    // The host may close (and delete) the overlay when told to; nothing here runs after that.
    const Callbacks callbacks = m_callbacks;
    // Both calls go through the local copy, so the close callback still runs, and stays alive
    // while running, even if selecting a note has already deleted this panel.
    if (callbacks.onSelect)
        callbacks.onSelect(noteId);
    if (callbacks.onClose)
        callbacks.onClose();
}

QSize SearchNoteWidget::sizeHint() const
{
    // Without a parent, window() would return the panel itself and the hint would depend on its
    // own size, so a fixed size is used instead.
    const QWidget *host = parentWidget() ? window() : nullptr;
    if (!host)
        return {720, 560};
    // A window of 1200 by 800 gives 720 by 560, the same as the fixed size.
    return {int(host->width() * 0.6), int(host->height() * 0.7)};
}

void SearchNoteWidget::mousePressEvent(QMouseEvent *event)
{
    // An event left unaccepted would go on to the parent widget, so a press on a bare part of the
    // panel would act on what lies behind it.
    event->accept();
}

} // namespace hl

#include "moc_search_note_widget.cpp"
