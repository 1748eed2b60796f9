/*
 * Loads one note in the background and switches a modal dialog between three pages: spinner, error
 * and note. The constructor lays out all pages, calls render() and starts _loadNoteContent(),
 * which takes the note id from the file id, fetches the note and fills the content and footer
 * hosts. The outcome is kept in m_isLoading, m_error and m_note; render() turns these into the
 * visible page, so it has to run after they change. loadFinished() comes after that last render,
 * on success and on failure, but not if the dialog is gone by then.
 */
#include "features/spaces/views/note_content_dialog.h"

#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/time/iso_date_time_writer.h"
#include "features/notes/view_models/note_reads.h"
#include "ui/activity_spinner.h"
#include "ui/richtext/embed_builder_sets.h"
#include "ui/richtext/read_only_note_editor.h"
#include "ui/richtext/rich_text_editor.h"
#include "ui/spawn_shown.h"
#include "ui/theme_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

namespace {

// Size and weight go through the font and only the colour through the style sheet, so a caller can
// replace the sheet without losing the size.
QLabel *noteViewerLabel(const QString &text, int pixelSize, const QString &colour, QWidget *parent,
                        bool bold = false)
{
    auto *shown = new QLabel(text, parent);
    QFont font = shown->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    shown->setFont(font);
    shown->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return shown;
}

// The equal stretches above and below keep the items in the middle vertically. Adding them to the
// layout also moves them from their first parent to `box`.
QWidget *noteViewerCentred(const QList<QWidget *> &items, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setSpacing(12);
    layout->addStretch(1);
    for (QWidget *item : items)
        layout->addWidget(item, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return box;
}

} // namespace

NoteContentDialog::NoteContentDialog(ProviderContainer &providers, QString fileId, QString fileName,
                                     QWidget *parent)
    : QDialog(parent)
    , m_fileId(std::move(fileId))
    , m_fileName(std::move(fileName))
    , m_providers(providers)
    , m_body(new QStackedLayout)
    , m_errorLabel(noteViewerLabel({}, 14, theme::css(theme::dangerOnDark), this))
    , m_contentHost(new QWidget(this))
    , m_footerHost(new QWidget(this))
{
    setObjectName(QStringLiteral("noteContentDialog"));
    setModal(true);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        theme::styleSheet(QStringLiteral("#noteContentDialog { background: %1; }"), {theme::canvasDark}));
    // Takes 70% of the parent window's width and 80% of its height: a 1000 x 800 window gives 700
    // x 640. This has to come before the title is cut, which reads width().
    if (parent) {
        const QSize window = parent->window()->size();
        resize(int(window.width() * 0.7), int(window.height() * 0.8));
    }

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(noteViewerLabel(QStringLiteral("📄"), 24, theme::css(theme::softAccentOnDark), this), 0,
                      Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto *title = noteViewerLabel({}, 18, theme::css(theme::textOnDark), this, true);
    title->setObjectName(QStringLiteral("noteFileName"));
    // The name is cut once, to the dialog's width less 120 pixels for the rest of the header: 700
    // wide leaves 580. It isn't cut again on a resize; the tooltip keeps the whole name.
    title->setText(title->fontMetrics().elidedText(m_fileName, Qt::ElideRight, width() - 120));
    title->setToolTip(m_fileName);
    titles->addWidget(title);
    auto *badge = noteViewerLabel(QStringLiteral("Note"), 11, theme::css(theme::softAccentOnDark), this);
    // This sheet replaces the one set by noteViewerLabel, so it has to state the text colour
    // again.
    badge->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px;"
                                                          "padding: 1px 6px;"),
                                           {theme::softAccentOnDark, theme::accentWash}));
    titles->addWidget(badge, 0, Qt::AlignLeft);
    header->addLayout(titles, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("noteContentCloseButton"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    close->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::textOnDark}));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);

    m_errorLabel->setObjectName(QStringLiteral("noteContentError"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    auto *spinner = new ActivitySpinner(this);
    spinner->setColour(theme::textOnDark);
    // The order of the addWidget calls fixes the page numbers that render() uses: 0 spinner, 1
    // error, 2 content. A page added in between shifts them.
    m_body->addWidget(
        noteViewerCentred({spinner, noteViewerLabel(QStringLiteral("노트 내용을 불러오는 중..."), 14,
                                                    theme::css(theme::secondaryTextOnDark), this)},
                          this));
    m_body->addWidget(
        noteViewerCentred({noteViewerLabel(QStringLiteral("⚠"), 48, theme::css(theme::dangerOnDark), this),
                           noteViewerLabel(QStringLiteral("오류가 발생했습니다"), 16,
                                           theme::css(theme::textOnDark), this, true),
                           m_errorLabel},
                          this));
    // Both hosts start with empty layouts, which _loadNoteContent() fills through layout(); the
    // footer host stays hidden until there is a note.
    auto *contentLayout = new QVBoxLayout(m_contentHost);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_body->addWidget(m_contentHost);
    auto *footerLayout = new QVBoxLayout(m_footerHost);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    m_footerHost->hide();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    column->addLayout(header);
    column->addLayout(m_body, 1);
    column->addWidget(m_footerHost);

    // A QCoro task runs at once up to its first suspension, still inside this constructor. The
    // pages and hosts must therefore exist by now, and the spinner is drawn first so that it can't
    // cover a result that is already there.
    render();
    spawn(this, _loadNoteContent(), QStringLiteral("❌ 노트 로드 오류: "));
}

// Finds "note_", then 36 characters of a-f, 0-9 or hyphen, then "_" and at least one digit,
// anywhere in the id. "note_" + a lower-case UUID + "_1714555800000" gives the UUID; an id with
// capital letters, or without the number at the end, gives nullopt.
std::optional<QString> NoteContentDialog::_extractNoteIdFromFileId(const QString &fileId)
{
    static const QRegularExpression noteFile(QStringLiteral("note_([a-f0-9-]{36})_\\d+"));
    const QRegularExpressionMatch match = noteFile.match(fileId);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QCoro::Task<void> NoteContentDialog::_loadNoteContent()
{
    // The dialog can be destroyed while the fetch is suspended. The QPointer then reads null, and
    // no member may be touched after the co_await until it has been checked.
    const QPointer<NoteContentDialog> self(this);
    try {
        const std::optional<QString> noteId = _extractNoteIdFromFileId(m_fileId);
        if (!noteId) {
            // Thrown inside the try, so an id that doesn't match ends on the same error page as a
            // failed fetch.
            throw AppException(QStringLiteral("Exception: 파일 ID에서 노트 ID를 추출할 수 없습니다: ") +
                               m_fileId);
        }
        printLine(QStringLiteral("📝 노트 내용 로드 시작: ") + *noteId);
        const NoteModel loaded = co_await fetchNote(m_providers, *noteId);
        if (!self)
            co_return; // closed while loading: nothing changes
        // Both widgets are built before m_note is set. If building throws, m_note stays empty, so
        // render() keeps the footer hidden and shows the error page.
        m_contentHost->layout()->addWidget(_buildNoteContent(loaded));
        m_footerHost->layout()->addWidget(buildFooter(loaded));
        m_note = loaded;
        m_isLoading = false;
        printLine(QStringLiteral("✅ 노트 내용 로드 완료: ") + loaded.title);
    } catch (...) {
        // The hl:: is needed: inside the class, plain errorText means the member function without
        // parameters.
        const QString text = hl::errorText(std::current_exception());
        printWarning(QStringLiteral("❌ 노트 로드 오류: ") + text);
        // The failure is logged even when the dialog is gone; only the members and the redraw need
        // it alive.
        if (!self)
            co_return;
        m_error = text;
        m_isLoading = false;
    }
    render();
    Q_EMIT loadFinished();
}

QWidget *NoteContentDialog::_buildNoteContent(const NoteModel &note)
{
    auto *frame = new QFrame(m_contentHost);
    frame->setObjectName(QStringLiteral("noteContentFrame"));
    frame->setStyleSheet(
        theme::styleSheet(QStringLiteral("#noteContentFrame { background: %1; border: 1px solid %2;"
                                         " border-radius: 8px; }"),
                          {theme::pageBackground, theme::darkSurface}));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(12, 12, 12, 12);
    auto *editor =
        richtext::readOnlyNoteEditor(m_providers, note.content, richtext::spaceNoteViewerBuilders(), frame);
    // The surrounding frame already draws the border, so the editor's own would double it.
    editor->setFrameShape(QFrame::NoFrame);
    layout->addWidget(editor);
    return frame;
}

QWidget *NoteContentDialog::buildFooter(const NoteModel &note)
{
    auto *footer = new QWidget(m_footerHost);
    auto *column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    auto *divider = new QFrame(footer);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::darkSurface}));
    column->addWidget(divider);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    const QString grey = theme::css(theme::secondaryTextOnDark);
    row->addWidget(
        noteViewerLabel(note.isShared ? QStringLiteral("🌐") : QStringLiteral("🔒"), 13, grey, footer));
    auto *visibility =
        noteViewerLabel(note.isShared ? QStringLiteral("공개") : QStringLiteral("비공개"), 13, grey, footer);
    visibility->setObjectName(QStringLiteral("noteVisibility"));
    row->addWidget(visibility);
    row->addSpacing(16);
    row->addWidget(noteViewerLabel(QStringLiteral("🕒"), 13, grey, footer));
    auto *created = noteViewerLabel(toLocalMinuteText(note.createdAt), 13, grey, footer);
    created->setObjectName(QStringLiteral("noteCreatedAt"));
    row->addWidget(created);
    row->addStretch(1);
    // A note without likes gets no label at all, rather than a zero.
    if (note.likesCount > 0) {
        auto *likes = noteViewerLabel(QStringLiteral("♥ ") + QString::number(note.likesCount), 13,
                                      theme::css(theme::likesOnDark), footer);
        likes->setObjectName(QStringLiteral("noteLikes"));
        row->addWidget(likes);
    }
    column->addLayout(row);
    return footer;
}

// Loading wins over an error, and an error over the content. The footer depends on m_note alone,
// so it is hidden on both the spinner and the error page.
void NoteContentDialog::render()
{
    m_footerHost->setVisible(m_note.has_value());
    if (m_isLoading) {
        m_body->setCurrentIndex(0);
    } else if (m_error) {
        m_errorLabel->setText(*m_error);
        m_body->setCurrentIndex(1);
    } else {
        m_body->setCurrentIndex(2);
    }
}

} // namespace hl

#include "moc_note_content_dialog.cpp"
