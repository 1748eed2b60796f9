/*
 * Builds the widget for one comment line in a single pass of the constructor, from a comment and a
 * Look that the caller has already worked out. There is no way to change a finished item, so a new
 * look, such as a name that has since loaded, takes a new item. Clicks leave as the signals
 * replyRequested and deleteRequested, which carry no data; the comment's id is kept in the
 * property "commentId".
 */
#include "features/collab/views/note_comment_item.h"

#include "ui/custom_loading_indicator.h"
#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

namespace {

// Names and comment texts are typed by users. With QLabel's default format a text such as
// "<b>x</b>" would be taken for rich text; plain format shows it as written.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// "@name rest": the addressed name as a chip, then the rest from the first blank on.
QWidget *body(const QString &content, QWidget *parent)
{
    // Just a leading '@' makes a chip; one further into the text is shown like the rest.
    if (!content.startsWith(u'@')) {
        QLabel *text = plainLabel(content, parent);
        text->setObjectName(QStringLiteral("commentText"));
        text->setWordWrap(true);
        return text;
    }
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // "@Kim hello" has its blank at 4: the chip gets "@Kim" and the rest " hello", whose own
    // leading blank makes the gap, as the row's spacing is 0. Without a blank the whole text is
    // the chip.
    const qsizetype blank = content.indexOf(u' ');
    QLabel *chip = plainLabel(blank < 0 ? content : content.left(blank), row);
    chip->setObjectName(QStringLiteral("mentionChip"));
    chip->setStyleSheet(
        theme::styleSheet(QStringLiteral("background:%1; color:%2; border-radius:8px; padding:1px 6px;"),
                          {theme::accentTint, theme::accentStrong}));
    layout->addWidget(chip);
    if (blank >= 0) {
        QLabel *rest = plainLabel(content.mid(blank), row);
        rest->setObjectName(QStringLiteral("commentText"));
        rest->setWordWrap(true);
        layout->addWidget(rest, 1);
    } else {
        // Takes up the spare width, so that a chip alone stays at its natural size on the left.
        layout->addStretch(1);
    }
    return row;
}

} // namespace

QString NoteCommentItem::timeText(const QDateTime &createdAt)
{
    // The same moment reads differently by time zone: 15:30 UTC is shown as 00:30 of the next day
    // at UTC+9.
    return createdAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

NoteCommentItem::NoteCommentItem(const NoteCommentModel &comment, const Look &look, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("noteComment"));
    setProperty("commentId", comment.id.value_or(QString()));
    // Without this attribute a QWidget subclass does not paint the background and border from its
    // style sheet.
    setAttribute(Qt::WA_StyledBackground);
    // The placeholders are numbered differently in the two branches: %1 is the background for a
    // reply but the border for a top comment. Each color list must keep the order of its own
    // string.
    setStyleSheet(
        look.isReply
            ? theme::styleSheet(QStringLiteral("#noteComment { background:%1; border-bottom:1px solid %2; }"),
                                {theme::softBackground, theme::divider})
            : theme::styleSheet(QStringLiteral("#noteComment { background:%2; border-bottom:1px solid %1; }"),
                                {theme::divider, theme::pageBackground}));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(look.isReply ? replyIndent : 0, 0, 0, 0);
    // Leaves before the card is built, so a line without a name has no reply or delete button and
    // emits neither signal.
    if (!look.authorName) {
        outer->addWidget(new CustomLoadingIndicator(this));
        return;
    }

    auto *card = new QWidget(this);
    outer->addWidget(card);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(4);

    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    QLabel *author = plainLabel(*look.authorName, card);
    author->setObjectName(QStringLiteral("commentAuthor"));
    author->setStyleSheet(theme::styleSheet(QStringLiteral("color:%1; font-weight:600;"), {theme::link}));
    header->addWidget(author);
    if (look.byNoteOwner) {
        auto *mark = new QLabel(card);
        mark->setObjectName(QStringLiteral("ownerMark"));
        // A radius of 4 on an 8 by 8 square draws a round dot.
        mark->setFixedSize(8, 8);
        mark->setStyleSheet(
            theme::styleSheet(QStringLiteral("background:%1; border-radius:4px;"), {theme::danger}));
        header->addWidget(mark);
    }
    QLabel *time = plainLabel(timeText(comment.createdAt), card);
    time->setObjectName(QStringLiteral("commentTime"));
    time->setStyleSheet(theme::styleSheet(QStringLiteral("color:%1; font-size:11px;"), {theme::faintText}));
    header->addWidget(time);
    if (look.byViewer) {
        auto *remove = new QToolButton(card);
        remove->setObjectName(QStringLiteral("deleteCommentButton"));
        remove->setText(QStringLiteral("✕"));
        remove->setAutoRaise(true);
        remove->setToolTip(QStringLiteral("삭제"));
        header->addWidget(remove);
        connect(remove, &QToolButton::clicked, this, &NoteCommentItem::deleteRequested);
    }
    header->addStretch(1);
    layout->addLayout(header);

    auto *line = new QHBoxLayout;
    line->addWidget(body(comment.content, card), 1);
    auto *reply = new QPushButton(QStringLiteral("답글"), card);
    reply->setObjectName(QStringLiteral("replyButton"));
    reply->setFlat(true);
    reply->setCursor(Qt::PointingHandCursor);
    line->addWidget(reply, 0, Qt::AlignRight | Qt::AlignVCenter);
    layout->addLayout(line);
    connect(reply, &QPushButton::clicked, this, &NoteCommentItem::replyRequested);
}

} // namespace hl

#include "moc_note_comment_item.cpp"
