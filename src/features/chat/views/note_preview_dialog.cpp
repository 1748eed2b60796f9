/*
 * Loads a note and shows it in a modal dialog, under a header built from the reference alone. The
 * constructor lays out three stacked pages, shows the loading one and then starts _loadNote().
 * That coroutine fills the document page or stores an error, clears m_isLoading and calls
 * render(), which turns the two state members into the page to show. The dialog may be deleted
 * while the load waits, so the coroutine checks for that when it resumes.
 */
#include "features/chat/views/note_preview_dialog.h"

#include "base/error/error_text.h"
#include "base/time/iso_date_time_writer.h"
#include "features/chat/views/note_author_row.h"
#include "features/notes/view_models/note_reads.h"
#include "ui/custom_loading_indicator.h"
#include "ui/richtext/embed_builder_sets.h"
#include "ui/richtext/read_only_note_editor.h"
#include "ui/richtext/rich_text_editor.h"
#include "ui/spawn_shown.h"
#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

namespace {

constexpr int outerMargin = 20;

QWidget *previewCentred(QWidget *content, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->addStretch(1);
    layout->addWidget(content, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return box;
}

} // namespace

NotePreviewDialog::NotePreviewDialog(ProviderContainer &providers, NoteReference note, QWidget *parent)
    : QDialog(parent)
    , m_note(std::move(note))
    , m_providers(providers)
    , m_body(new QStackedLayout)
    , m_errorLabel(new QLabel(this))
    , m_documentHost(new QWidget(this))
{
    setObjectName(QStringLiteral("notePreviewDialog"));
    setModal(true);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        theme::styleSheet(QStringLiteral("#notePreviewDialog { background: %1; }"), {theme::pageBackground}));
    // Three quarters of the parent's top-level window, so 1200x800 gives 900x600; without a parent
    // the dialog keeps its default size.
    if (parent) {
        const QSize window = parent->window()->size();
        resize(int(window.width() * 0.75), int(window.height() * 0.75));
    }

    auto *header = new QHBoxLayout;
    NoteAuthorRow::Look look;
    look.avatarRadius = 18;
    look.errorText = QStringLiteral("Error loading user data");
    look.namePixelSize = 14;
    look.boldName = true;
    look.subline = toLocalDateText(m_note.createdAt) + QStringLiteral(" · ") +
                   QString::number(m_note.likesCount) + QStringLiteral(" likes");
    header->addWidget(new NoteAuthorRow(m_providers, m_note.creatorId, look, this), 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("previewCloseButton"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);

    auto *errorBox = new QWidget(this);
    auto *errorColumn = new QVBoxLayout(errorBox);
    auto *errorIcon = new QLabel(QStringLiteral("⚠"), errorBox);
    QFont iconFont = errorIcon->font();
    iconFont.setPixelSize(40);
    errorIcon->setFont(iconFont);
    errorIcon->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::danger}));
    errorIcon->setAlignment(Qt::AlignCenter);
    m_errorLabel->setObjectName(QStringLiteral("previewError"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(errorIcon);
    errorColumn->addWidget(m_errorLabel);

    auto *documentLayout = new QVBoxLayout(m_documentHost);
    documentLayout->setContentsMargins(0, 0, 0, 0);
    // The order of these pages is the index render() uses: 0 loading, 1 error, 2 document.
    m_body->addWidget(previewCentred(new CustomLoadingIndicator(this), this));
    m_body->addWidget(previewCentred(errorBox, this));
    m_body->addWidget(m_documentHost);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(outerMargin, outerMargin, outerMargin, outerMargin);
    column->setSpacing(16);
    column->addLayout(header);
    column->addLayout(m_body, 1);

    // m_isLoading starts true, so this shows the indicator. The load comes last because it works
    // on the pages and the document host built above.
    render();
    spawn(this, _loadNote(), QStringLiteral("Error loading note: "));
}

QCoro::Task<void> NotePreviewDialog::_loadNote()
{
    // A QPointer becomes null when the dialog is deleted, so it can be tested after the wait
    // without touching a member.
    const QPointer<NotePreviewDialog> self(this);
    const QString noteId = m_note.id;
    m_isLoading = true;
    m_error.reset();
    try {
        const NoteModel loaded = co_await fetchNote(m_providers, noteId);
        if (!self)
            co_return; // closed while loading: nothing to show
        // Inside the try on purpose of the result: an exception while building the editor ends on
        // the error page just like a failed fetch.
        m_documentHost->layout()->addWidget(richtext::readOnlyNoteEditor(
            m_providers, loaded.content, richtext::notePreviewBuilders(), m_documentHost));
    } catch (...) {
        // The failure may also arrive after the dialog is gone; it is then dropped.
        if (!self)
            co_return;
        // The hl:: is needed, as the class's own errorText() hides the function of that name.
        m_error = hl::errorText(std::current_exception());
    }
    // Cleared before render(), which tests loading first and would otherwise keep the indicator
    // up.
    m_isLoading = false;
    render();
    // Emitted last, when isLoading(), errorText() and the visible page already agree; no member is
    // used after the slots ran.
    Q_EMIT loadFinished();
}

void NotePreviewDialog::render()
{
    if (m_isLoading) {
        m_body->setCurrentIndex(0);
    } else if (m_error) {
        m_errorLabel->setText(QStringLiteral("Error loading note: ") + *m_error);
        m_body->setCurrentIndex(1);
    } else {
        m_body->setCurrentIndex(2);
    }
}

} // namespace hl

#include "moc_note_preview_dialog.cpp"
