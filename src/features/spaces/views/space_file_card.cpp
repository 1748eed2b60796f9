/*
 * Draws one stored file of a space as a card with an icon tile, its texts and an open button. The
 * constructor picks one of two layouts by isLink(), and each builder creates the button the
 * constructor then connects. The card opens nothing itself: it emits openRequested, from the
 * button on both kinds and, on a link card, from a click on the card as well.
 */
#include "features/spaces/views/space_file_card.h"

#include "features/spaces/view_models/space_file_presentation.h"
#include "features/spaces/views/file_failure_mark.h"
#include "ui/theme_colors.h"
#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

namespace {

using space_file_presentation::FileIcon;

// There is no default case, so a compiler that checks enum switches can point out a new FileIcon
// missing here. Generic leaves the switch and gets the grey at the end.
QColor iconColour(FileIcon icon)
{
    switch (icon) {
    case FileIcon::Note:
    case FileIcon::Word:
    case FileIcon::Hwp:
        return theme::blue;
    case FileIcon::Pdf:
        return theme::messageRed;
    case FileIcon::Excel:
        return theme::messageGreen;
    case FileIcon::Slides:
        return theme::messageOrange;
    case FileIcon::Generic:
        break;
    }
    return theme::grey;
}

// The letters stand in for a drawn icon. Built like iconColour(), so a new kind of file needs a
// case in both.
QString iconText(FileIcon icon)
{
    switch (icon) {
    case FileIcon::Note:
        return QStringLiteral("N");
    case FileIcon::Pdf:
        return QStringLiteral("PDF");
    case FileIcon::Word:
        return QStringLiteral("W");
    case FileIcon::Hwp:
        return QStringLiteral("H");
    case FileIcon::Excel:
        return QStringLiteral("X");
    case FileIcon::Slides:
        return QStringLiteral("P");
    case FileIcon::Generic:
        break;
    }
    return QStringLiteral("F");
}

// The fixed size makes the texts start at the same offset in each card, whatever the letters are.
QLabel *tile(const QString &text, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("fileIcon"));
    label->setFixedSize(40, 40);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(
        theme::styleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; font-weight: bold; "
                                         "font-size: 11px;"),
                          {colour, theme::textOnDark}));
    return label;
}

// The colour is used for both text and border, which tells link cards from file cards. The caller
// has to keep the button in m_open, as the constructor connects that one.
QPushButton *outlinedButton(const QColor &colour, QWidget *parent)
{
    auto *button = new QPushButton(QStringLiteral("열기 ↗"), parent);
    button->setObjectName(QStringLiteral("fileOpenButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        theme::styleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 6px; "
                                         "padding: 4px 12px; background: %2; }"),
                          {colour, theme::pageBackground}));
    return button;
}

} // namespace

SpaceFileCard::SpaceFileCard(const SpaceFileInfo &file, QWidget *parent) : QFrame(parent), m_file(file)
{
    setObjectName(QStringLiteral("spaceFileCard"));
    // The rule names the card by its object name, so it must match the name set above. A plain
    // QFrame rule would also draw the border around the labels, because QLabel is a QFrame.
    setStyleSheet(theme::styleSheet(
        QStringLiteral("#spaceFileCard { border: 1px solid %1; border-radius: 8px; background: %2; }"),
        {theme::lightGrey, theme::pageBackground}));
    if (isLink())
        buildLinkCard();
    else
        buildFileCard();
    // Has to follow the builders, since m_open is assigned only in them.
    connect(m_open, &QPushButton::clicked, this, &SpaceFileCard::openRequested);
}

void SpaceFileCard::buildFileCard()
{
    const FileIcon icon = space_file_presentation::iconOf(m_file.fileExt);
    auto *name = new QLabel(this);
    name->setObjectName(QStringLiteral("fileName"));
    // Names wider than 420 pixels end in an ellipsis; the tooltip keeps the full name readable.
    name->setText(QFontMetrics(name->font()).elidedText(m_file.fileName, Qt::ElideRight, 420));
    name->setToolTip(m_file.fileName);
    auto *kind =
        new QLabel(space_file_presentation::typeLabel(m_file.fileExt) + QStringLiteral(" 파일"), this);
    kind->setObjectName(QStringLiteral("fileType"));
    kind->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(theme::hint.name()));
    m_open = outlinedButton(theme::blue, this);

    auto *text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(kind);
    // The mark becomes a third line under name and type, so a card without a failure stays at two.
    if (m_file.failed())
        text->addWidget(fileFailureMark(this));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(tile(iconText(icon), iconColour(icon), this));
    row->addLayout(text, 1);
    row->addWidget(m_open);
}

void SpaceFileCard::buildLinkCard()
{
    // The title may be missing or empty; in both cases the file name is shown, so the card always
    // uses the best text it has.
    const QString shown = m_file.title && !m_file.title->isEmpty() ? *m_file.title : m_file.fileName;
    auto *title = new QLabel(shown, this);
    title->setObjectName(QStringLiteral("fileName"));
    title->setWordWrap(true);
    // Allows two wrapped lines and 2 pixels to spare: a line spacing of 16 gives 34. Text beyond
    // that is cut.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    auto *text = new QVBoxLayout;
    text->addWidget(title);
    // Without an author the row is left out, as a bare "by " would say nothing.
    if (m_file.author && !m_file.author->isEmpty()) {
        auto *author = new QLabel(QStringLiteral("by ") + *m_file.author, this);
        author->setObjectName(QStringLiteral("fileAuthor"));
        author->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(theme::hint.name()));
        text->addWidget(author);
    }
    if (m_file.failed())
        text->addWidget(fileFailureMark(this));
    m_open = outlinedButton(theme::messageRed, this);
    // The hand cursor covers the whole card because mouseReleaseEvent() makes all of it clickable;
    // a file card sets it on its button only.
    setCursor(Qt::PointingHandCursor);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(tile(QStringLiteral("▶"), theme::messageRed, this));
    row->addLayout(text, 1);
    row->addWidget(m_open);
}

// Acts on release, and only with the left button inside the card, so a press can be taken back by
// dragging out before letting go. Clicks on the labels arrive here because plain labels pass them
// up to the parent, while the open button consumes its own, so one click does not emit the signal
// twice.
void SpaceFileCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (isLink() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT openRequested();
    QFrame::mouseReleaseEvent(event);
}

} // namespace hl

#include "moc_space_file_card.cpp"
