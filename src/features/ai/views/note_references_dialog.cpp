/*
 * Fills a scrolling source dialog with one card per referenced note, in the order the answer lists
 * them, and puts their number in the title. The cards are built once in the constructor from the
 * data passed in; an empty list gives a title with 0 and no cards.
 */
#include "features/ai/views/note_references_dialog.h"

#include "features/ai/views/source_card.h"
#include "ui/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace hl {

namespace {

} // namespace

NoteReferencesDialog::NoteReferencesDialog(const ChatResponseWithNotes &noteData, QWidget *parent)
    : SourceDialog(QStringLiteral("Referenced Notes (") + QString::number(noteData.notes.size()) + u')',
                   ChatIcon::Note, theme::blue, QSize(500, 600), parent)
{
    QVBoxLayout *cards = addScrollingColumn(12);
    for (const NoteReference &note : noteData.notes)
        cards->addWidget(_buildNoteCard(note));
    // The stretch takes the spare height, so a few cards stay together at the top instead of
    // spreading out.
    cards->addStretch(1);
}

QWidget *NoteReferencesDialog::_buildNoteCard(const NoteReference &note)
{
    // Made without a parent: it gets one when the constructor adds it to the column.
    auto *card = new SourceCard(theme::divider);
    auto *icon = new QLabel(card);
    icon->setPixmap(chatIcon(ChatIcon::Note, theme::blue).pixmap(18, 18));
    auto *title = new QLabel(note.title, card);
    title->setObjectName(QStringLiteral("noteTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setWordWrap(true);
    // Measured with the bold font the label uses. At a line spacing of 16 the limit is 34 pixels,
    // so a title wrapping to a third line is cut off there.
    title->setMaximumHeight(QFontMetrics(bold).lineSpacing() * 2 + 2);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(theme::blue.name()));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(title, 1);

    auto *heart = new QLabel(card);
    heart->setPixmap(chatIcon(ChatIcon::Heart, theme::danger).pixmap(14, 14));
    auto *likes = new QLabel(QString::number(note.likesCount) + QStringLiteral(" likes"), card);
    likes->setObjectName(QStringLiteral("noteLikes"));
    likes->setStyleSheet(QStringLiteral("color: %1;").arg(theme::hint.name()));
    auto *likesRow = new QHBoxLayout;
    likesRow->setSpacing(6);
    likesRow->addWidget(heart);
    likesRow->addWidget(likes, 1);

    card->column()->addLayout(row);
    card->column()->addLayout(likesRow);
    return card;
}

} // namespace hl

#include "moc_note_references_dialog.cpp"
