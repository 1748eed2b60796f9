#include "features/collab/views/search_note_widget.h"

#include "features/collab/views/collab_icon.h"
#include "features/collab/views/shared_note_entry.h"
#include "ui/provider_scope.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollArea>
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
    label->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    return label;
}

} // namespace

SearchNoteWidget::SearchNoteWidget(QString currentUserId, Callbacks callbacks, QWidget *parent)
    : QFrame(parent)
    , m_providers(providersOf(parent ? parent : this))
    , m_currentUserId(std::move(currentUserId))
    , m_callbacks(std::move(callbacks))
    , m_field(new QLineEdit(this))
    , m_tabs(new QTabWidget(this))
    , m_myPage(new QStackedWidget(m_tabs))
    , m_myList(new QListWidget(m_myPage))
    , m_sharedPage(new QStackedWidget(m_tabs))
{
    setObjectName(QStringLiteral("searchNoteWidget"));
    setStyleSheet(QStringLiteral(
        "#searchNoteWidget { background: #303030; border-radius: 12px; }"
        "QLineEdit { background: #424242; color: white; border-radius: 8px; padding: 8px; }"
        "QTabWidget::pane { border: none; background: #303030; }"
        "QTabBar::tab { background: #383838; color: #BDBDBD; padding: 8px 18px; border: none; }"
        "QTabBar::tab:selected { background: #454545; color: white; }"
        "QStackedWidget, QListWidget, QScrollArea, #sharedNoteEntries { background: #303030; color: white;"
        " border: none; }"));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    setGraphicsEffect(shadow);

    m_field->setPlaceholderText(QStringLiteral("Search notes..."));
    m_field->addAction(collabIcon(CollabIcon::Search, QColor(0xBD, 0xBD, 0xBD)), QLineEdit::LeadingPosition);
    m_field->setClearButtonEnabled(true);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_callbacks.onSearchChanged)
            m_callbacks.onSearchChanged(text);
    });

    m_myPage->addWidget(emptyText(QStringLiteral("No My Notes Found"), m_myPage));
    m_myPage->addWidget(m_myList);
    connect(m_myList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { choose(item->data(Qt::UserRole).toString()); });

    m_sharedPage->addWidget(emptyText(QStringLiteral("No Shared Notes Found"), m_sharedPage));
    auto *scroll = new QScrollArea(m_sharedPage);
    scroll->setWidgetResizable(true);
    auto *entries = new QWidget(scroll);
    entries->setObjectName(QStringLiteral("sharedNoteEntries"));
    m_sharedEntries = new QVBoxLayout(entries);
    m_sharedEntries->setContentsMargins(0, 0, 0, 0);
    m_sharedEntries->setSpacing(0);
    m_sharedEntries->addStretch(1);
    scroll->setWidget(entries);
    m_sharedPage->addWidget(scroll);

    m_tabs->addTab(m_myPage, myNotesTab);
    m_tabs->addTab(m_sharedPage, sharedNotesTab);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(m_field);
    column->addWidget(m_tabs, 1);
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
    const QList<NoteModel> mine = _myNotes();
    m_myList->clear();
    m_myPage->setCurrentIndex(mine.isEmpty() ? 0 : 1);
    const QIcon people = collabIcon(CollabIcon::People, QColor(0x90, 0xCA, 0xF9));
    for (const NoteModel &note : mine) {
        auto *item = new QListWidgetItem(note.title, m_myList);
        item->setData(Qt::UserRole, note.id.value_or(QString()));
        if (note.isShared) {
            item->setIcon(people);
            item->setToolTip(QStringLiteral("Shared Note"));
        }
    }
}

void SearchNoteWidget::_buildSharedNotesList()
{
    while (m_sharedEntries->count() > 1) {
        QLayoutItem *item = m_sharedEntries->takeAt(0);
        delete item->widget();
        delete item;
    }
    const QList<NoteModel> others = _sharedNotes();
    m_sharedPage->setCurrentIndex(others.isEmpty() ? 0 : 1);
    int at = 0;
    for (const NoteModel &note : others) {
        const QString id = note.id.value_or(QString());
        auto *entry = new SharedNoteEntry(
            m_providers, note, [this, id] { choose(id); }, m_sharedEntries->parentWidget());
        m_sharedEntries->insertWidget(at++, entry);
    }
}

void SearchNoteWidget::choose(const QString &noteId)
{
    // The host may close (and delete) the overlay when told to; nothing here runs after that.
    const Callbacks callbacks = m_callbacks;
    if (callbacks.onSelect)
        callbacks.onSelect(noteId);
    if (callbacks.onClose)
        callbacks.onClose();
}

QSize SearchNoteWidget::sizeHint() const
{
    const QWidget *host = parentWidget() ? window() : nullptr;
    if (!host)
        return {720, 560};
    return {int(host->width() * 0.6), int(host->height() * 0.7)};
}

void SearchNoteWidget::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

} // namespace hl
