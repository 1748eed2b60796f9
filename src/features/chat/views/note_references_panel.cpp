/*
 * Builds a side panel with one card for each referenced note and opens a preview dialog when a
 * card is clicked. The constructor gets the scrolling column from buildReferencePanelFrame() and
 * fills it through _buildNoteCard(). A card takes its title, likes, date and excerpt from the
 * reference, while the author's name and picture come from a NoteAuthorRow that loads them itself.
 */
#include "features/chat/views/note_references_panel.h"

#include "base/time/iso_date_time_writer.h"
#include "features/chat/views/clickable_card.h"
#include "features/chat/views/elided_lines.h"
#include "features/chat/views/note_author_row.h"
#include "features/chat/views/note_preview_dialog.h"
#include "features/chat/views/reference_panel_frame.h"
#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace hl {

namespace {

constexpr int previewLines = 3;

QLabel *heartCount(qint64 likes, QWidget *parent)
{
    auto *label = new QLabel(QStringLiteral("♥ ") + QString::number(likes), parent);
    label->setObjectName(QStringLiteral("noteLikes"));
    label->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::likes}));
    return label;
}

} // namespace

NoteReferencesPanel::NoteReferencesPanel(ProviderContainer &providers, QList<NoteReference> notes,
                                         std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), m_notes(std::move(notes)), m_onClose(std::move(onClose)), m_providers(providers)
{
    setFixedWidth(panelWidth);
    QVBoxLayout *list = buildReferencePanelFrame(
        this, QStringLiteral("noteReferencesPanel"), QStringLiteral("참조된 노트"),
        [this] {
            // An empty std::function throws when called, so a panel made without a callback just
            // ignores the click.
            if (m_onClose)
                m_onClose();
        },
        QStringLiteral("noteCards"));
    for (const NoteReference &note : std::as_const(m_notes))
        list->addWidget(_buildNoteCard(note));
    // The stretch takes the height left over, which keeps a few cards at the top instead of spread
    // out.
    list->addStretch(1);
}

QString NoteReferencesPanel::_extractContentPreview(const QJsonArray &content)
{
    QString joined;
    for (const QJsonValue &operation : content) {
        const QJsonValue insert = operation.toObject().value(QStringLiteral("insert"));
        // Text operations have a string here; an embed has an object and is skipped. Inserts
        // "Title\n\n", an image and "Body\n" join to "Title\n\nBody\n", which folds and trims to
        // "Title Body".
        if (operation.isObject() && insert.isString())
            joined += insert.toString();
    }
    // Static, so the pattern is compiled once and shared by the cards.
    static const QRegularExpression lineBreaks(QStringLiteral("\\n+"));
    joined.replace(lineBreaks, QStringLiteral(" "));
    return joined.trimmed();
}

QWidget *NoteReferencesPanel::_buildNoteCard(const NoteReference &note)
{
    auto *card = new ClickableCard(this);
    card->setObjectName(QStringLiteral("panelCard"));
    card->setProperty("noteId", note.id);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);

    auto *top = new QHBoxLayout;
    auto *title = new QLabel(note.title, card);
    title->setObjectName(QStringLiteral("noteTitle"));
    QFont bold = title->font();
    bold.setPixelSize(14);
    bold.setBold(true);
    title->setFont(bold);
    top->addWidget(title, 1);
    top->addWidget(heartCount(note.likesCount, card));
    column->addLayout(top);

    const QString preview = _extractContentPreview(note.content);
    auto *text = new QLabel(card);
    text->setObjectName(QStringLiteral("notePreviewText"));
    QFont small = text->font();
    small.setPixelSize(13);
    text->setFont(small);
    text->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::excerptText}));
    // The text width is worked out by hand: 300 less the list's margins (2 * 12), the card's own
    // (2 * 12) and 4 more, so 248. It must follow referenceCardsMargin and the margins set above,
    // and `small` must be the label's font, or the lines are cut at the wrong place.
    text->setText(elidedLines(preview, small, panelWidth - 2 * 12 - 2 * 12 - 4, previewLines));
    text->setToolTip(preview);
    text->setVisible(!preview.isEmpty());
    column->addWidget(text);

    auto *bottom = new QHBoxLayout;
    NoteAuthorRow::Look look;
    look.avatarRadius = 12;
    look.errorText = QStringLiteral("Error loading user");
    bottom->addWidget(new NoteAuthorRow(m_providers, note.creatorId, look, card), 1);
    auto *date = new QLabel(toLocalDateText(note.createdAt), card);
    date->setObjectName(QStringLiteral("noteDate"));
    date->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::faintText}));
    bottom->addWidget(date);
    column->addLayout(bottom);

    // The lambda holds its own copy of the note, so it does not depend on the reference passed in.
    connect(card, &ClickableCard::clicked, this, [this, note] { openPreview(note); });
    return card;
}

void NoteReferencesPanel::openPreview(const NoteReference &note)
{
    // Owned by the window and not by the panel, so removing the panel leaves an open preview in
    // place. open() returns at once, and the dialog deletes itself when closed.
    auto *dialog = new NotePreviewDialog(m_providers, note, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace hl

#include "moc_note_references_panel.cpp"
