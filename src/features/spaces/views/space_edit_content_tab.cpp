/*
 * Shows the content of a space being edited: the files already stored, and below them the files,
 * URLs and notes waiting to be added. The stored list comes from a watched provider, the waiting
 * entries from the edit session, and each has a render method that clears its layout and builds
 * the rows again. The add cards change only the session's queues, whose change signal leads back
 * to renderPending(). Removing a stored file is passed on as a signal. While the tab is busy
 * nothing may be queued, so the asynchronous add methods test the busy flag again after they
 * resume.
 */
#include "features/spaces/views/space_edit_content_tab.h"

#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/spaces/models/space_file_ids.h"
#include "features/spaces/view_models/space_edit_session.h"
#include "features/spaces/view_models/spaces_view_model.h"
#include "features/spaces/views/file_failure_mark.h"
#include "features/spaces/views/note_selection_dialog.h"
#include "ui/activity_spinner.h"
#include "ui/await_dialog.h"
#include "ui/file_picker.h"
#include "ui/message_bar.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"
#include "ui/theme_style.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <exception>

namespace hl {

namespace {

QLabel *contentTabHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
    return label;
}

QPushButton *contentCard(const QString &icon, const QString &title, const QString &subtitle, QWidget *parent)
{
    auto *card = new QPushButton(icon + u'\n' + title + u'\n' + subtitle, parent);
    card->setFixedHeight(120);
    card->setAutoDefault(false);
    card->setCursor(Qt::PointingHandCursor);
    // The arguments fill the markers by number and not by place: the third one, the page
    // background, is used before the second, the hover border.
    card->setStyleSheet(theme::styleSheet(
        QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 10px; background: %3; "
                       "font-size: 13px; } QPushButton:hover { border-color: %2; }"),
        {theme::lightGrey, theme::blue, theme::pageBackground}));
    return card;
}

// One listed entry with its remove mark, and the failure mark of one that could not be processed.
QWidget *entryRow(const QString &mark, const QString &text, const QString &detail, bool failed,
                  QPushButton *remove, QWidget *parent)
{
    auto *row = new QFrame(parent);
    row->setObjectName(QStringLiteral("editEntry"));
    // The selector names the frame, so the border does not spread to the labels inside it, which
    // are frames as well.
    row->setStyleSheet(QStringLiteral("#editEntry { border: 1px solid %1; border-radius: 8px; }")
                           .arg(theme::lightGrey.name()));
    auto *name = new QLabel(text, row);
    name->setObjectName(QStringLiteral("editEntryName"));
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(name);
    if (!detail.isEmpty()) {
        auto *below = new QLabel(detail, row);
        below->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(theme::hint.name()));
        column->addWidget(below);
    }
    if (failed)
        column->addWidget(fileFailureMark(row));
    // The caller makes the button without a parent and keeps the pointer to connect its click;
    // from here on the row owns it and deletes it.
    remove->setParent(row);
    remove->setObjectName(QStringLiteral("editEntryRemove"));
    remove->setText(QStringLiteral("✕"));
    remove->setFlat(true);
    remove->setAutoDefault(false);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 6, 6, 6);
    layout->addWidget(new QLabel(mark, row));
    layout->addLayout(column, 1);
    layout->addWidget(remove);
    return row;
}

// Empties a layout whose entries are widgets. takeAt() hands over the layout item, which does not
// own its widget, so the two are released separately. The widget goes through deleteLater()
// because a click on a remove button inside it can lead to this call while that button is still
// delivering its signal.
void clear(QVBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
}

// The default picker. It records only the name and path of each file and leaves the bytes unset,
// so nothing is read into memory here; an empty path list gives an empty result.
QCoro::Task<QList<PickedFile>> pickWithPlatformDialog(QWidget *parent)
{
    const QStringList paths = co_await pickPaths(
        parent, QStringLiteral("파일 선택"), QStringLiteral("문서 (*.pdf *.doc *.docx *.hwp *.hwpx *.txt)"),
        QFileDialog::ExistingFiles);
    QList<PickedFile> files;
    for (const QString &path : paths)
        files.append(PickedFile{.name = QFileInfo(path).fileName(), .bytes = std::nullopt, .path = path});
    co_return files;
}

// Bytes held in memory come first, then the size of the file on disk. A file with neither, or with
// a path that no longer exists, counts as 0.
qint64 sizeOf(const PickedFile &file)
{
    if (file.bytes)
        return file.bytes->size();
    return file.path ? QFileInfo(*file.path).size() : 0;
}

} // namespace

SpaceEditContentTab::SpaceEditContentTab(ProviderContainer &providers, SpaceEditSession &session,
                                         QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_session(session)
    , m_pickFiles(pickWithPlatformDialog)
    , m_files(nullptr)
    , m_pending(nullptr)
    , m_pendingBox(nullptr)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addWidget(contentTabHeading(QStringLiteral("콘텐츠 추가"), this));
    layout->addWidget(buildAddContentButtons());
    // Stored files live in a container of their own, so renderFiles() can empty its layout without
    // touching the cards above or the waiting entries below.
    auto *files = new QWidget(this);
    m_files = new QVBoxLayout(files);
    m_files->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(files);
    m_pendingBox = new QWidget(this);
    m_pendingBox->setObjectName(QStringLiteral("editPendingSection"));
    m_pending = new QVBoxLayout(m_pendingBox);
    m_pending->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pendingBox);
    layout->addStretch();

    // Connected once the pending layout exists, since renderPending() fills it whenever the queues
    // change.
    connect(&m_session, &SpaceEditSession::queuesChanged, this, &SpaceEditContentTab::renderPending);
    m_filesWatch = m_providers.watch(spaceFileInfosProvider(m_session.space().id), [this] { renderFiles(); });
    // Draws the state the provider has now; the watch above brings later changes.
    renderFiles();
}

QWidget *SpaceEditContentTab::buildAddContentButtons()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *file =
        contentCard(QStringLiteral("⇪"), QStringLiteral("파일"), QStringLiteral("PDF, DOCX, HWP 등"), row);
    file->setObjectName(QStringLiteral("addFileCard"));
    auto *video =
        contentCard(QStringLiteral("▶"), QStringLiteral("YouTube"), QStringLiteral("동영상 자막 추출"), row);
    video->setObjectName(QStringLiteral("addYouTubeCard"));
    auto *note =
        contentCard(QStringLiteral("✎"), QStringLiteral("노트"), QStringLiteral("내가 작성한 노트"), row);
    note->setObjectName(QStringLiteral("addNoteCard"));
    connect(file, &QPushButton::clicked, this, [this] {
        spawn(this, addFiles(), QStringLiteral("파일 추가 오류: "),
              QStringLiteral("파일을 추가하지 못했습니다. 다시 시도해 주세요."));
    });
    connect(video, &QPushButton::clicked, this, &SpaceEditContentTab::showAddYouTubeDialog);
    connect(note, &QPushButton::clicked, this, [this] {
        spawn(this, showAddNoteDialog(), QStringLiteral("노트 추가 오류: "),
              QStringLiteral("노트를 추가하지 못했습니다. 다시 시도해 주세요."));
    });
    // Kept in a list so that setBusy() can switch the cards together.
    m_addCards = {file, video, note};
    for (QPushButton *card : std::as_const(m_addCards))
        layout->addWidget(card, 1);
    return row;
}

void SpaceEditContentTab::setBusy(bool busy)
{
    m_busy = busy;
    for (QPushButton *card : std::as_const(m_addCards))
        card->setEnabled(!busy);
    // The waiting rows are rebuilt because their remove buttons take the busy state when they are
    // created.
    renderPending();
}

// Rebuilds the stored files from the provider's present state. With no list to show, an error text
// or a spinner takes its place and the waiting entries are hidden; once there is one,
// renderPending() at the end decides about them.
void SpaceEditContentTab::renderFiles()
{
    clear(m_files);
    const AsyncValue<QList<SpaceFileInfo>> state =
        m_providers.read(spaceFileInfosProvider(m_session.space().id));
    // An error counts only when no list is held. If a reload fails after an earlier success, the
    // list already known stays on screen.
    if (state.hasError() && !state.hasValue()) {
        auto *error =
            new QLabel(QStringLiteral("파일 목록을 불러오는데 실패했습니다: ") + state.errorText(), this);
        error->setObjectName(QStringLiteral("editFilesError"));
        error->setWordWrap(true);
        error->setStyleSheet(QStringLiteral("color: %1;").arg(theme::messageRed.name()));
        m_files->addWidget(error);
        m_pendingBox->hide();
        return;
    }
    if (!state.hasValue()) {
        m_files->addWidget(new ActivitySpinner(this), 0, Qt::AlignHCenter);
        m_pendingBox->hide();
        return;
    }
    // Sorted into three groups, tested in order: YouTube entries first, then the note extension.
    // Whatever is left, including an extension not known here, is listed as a document, so no file
    // is dropped.
    QList<SpaceFileInfo> documents;
    QList<SpaceFileInfo> videos;
    QList<SpaceFileInfo> notes;
    for (const SpaceFileInfo &file : state.value()) {
        if (file.isYouTube())
            videos << file;
        else if (file.fileExt == u"note")
            notes << file;
        else
            documents << file;
    }
    if (!documents.isEmpty())
        m_files->addWidget(section(QStringLiteral("업로드된 파일"), documents, QStringLiteral("📄")));
    if (!videos.isEmpty())
        m_files->addWidget(section(QStringLiteral("YouTube 영상"), videos, QStringLiteral("▶")));
    if (!notes.isEmpty())
        m_files->addWidget(section(QStringLiteral("추가된 노트"), notes, QStringLiteral("✎")));
    renderPending();
}

QWidget *SpaceEditContentTab::section(const QString &title, const QList<SpaceFileInfo> &files,
                                      const QString &mark)
{
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("editFileSection"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addWidget(contentTabHeading(title, box));
    for (const SpaceFileInfo &file : files) {
        // A video without a title, or with an empty one, falls back to its file name.
        const bool titled = file.isYouTube() && file.title && !file.title->isEmpty();
        const QString author = file.isYouTube() && file.author ? *file.author : QString();
        auto *remove = new QPushButton;
        layout->addWidget(
            entryRow(mark, titled ? *file.title : file.fileName, author, file.failed(), remove, box));
        // The file is captured by value, because the button lives longer than the list passed in.
        // The click only emits the request; the row stays until the provider reports a changed
        // list.
        connect(remove, &QPushButton::clicked, this, [this, file] { Q_EMIT deleteRequested(file); });
    }
    return box;
}

// Rebuilds the waiting entries from the session's queues. Called after a queue change, a change of
// the busy state and a redraw of the stored files.
void SpaceEditContentTab::renderPending()
{
    if (!m_pending)
        return;
    clear(m_pending);
    const bool any = m_session.hasPendingContent();
    const bool listLoaded = m_providers.read(spaceFileInfosProvider(m_session.space().id)).hasValue();
    // Both conditions are needed: a queue change that arrives while the stored list is still
    // loading must not bring the section back next to the spinner.
    m_pendingBox->setVisible(any && listLoaded);
    if (!any)
        return;
    m_pending->addWidget(contentTabHeading(QStringLiteral("추가 대기중인 항목"), m_pendingBox));
    auto addRow = [this](const QString &mark, const QString &text, const QString &detail, auto onRemove) {
        auto *remove = new QPushButton;
        remove->setEnabled(!m_busy);
        m_pending->addWidget(entryRow(mark, text, detail, false, remove, m_pendingBox));
        connect(remove, &QPushButton::clicked, this, onRemove);
    };
    for (const PickedFile &file : m_session.pendingFiles()) {
        // Shown in units of 1024 bytes with two decimals, so 1536 bytes read as 1.50 KB.
        const QString size = QString::number(double(sizeOf(file)) / 1024.0, 'f', 2) + QStringLiteral(" KB");
        // A waiting file is known by its name alone, and that is what the remove action captures.
        const QString name = file.name;
        addRow(QStringLiteral("📄"), name, size, [this, name] { m_session.removePendingFile(name); });
    }
    for (const QString &url : m_session.pendingUrls()) {
        // Only the label is shortened, at 480 pixels. The remove action captures the full URL,
        // since the shortened text would not match the queued one.
        const QString shown = QFontMetrics(font()).elidedText(url, Qt::ElideRight, 480);
        addRow(QStringLiteral("▶"), shown, QString(), [this, url] { m_session.removePendingUrl(url); });
    }
    for (const NoteModel &note : m_session.pendingNotes()) {
        const QString id = note.id.value_or(QString());
        addRow(QStringLiteral("✎"), note.title, QString(), [this, id] { m_session.removePendingNote(id); });
    }
}

// Covers only what went wrong; addFiles() appends the request to try again.
const QString SpaceEditContentTab::filesFailedLead =
    QStringLiteral("파일 목록을 불러오지 못해 파일을 추가하지 못했습니다.");

// Picks files, fetches the names already stored in the space and queues those that are new. Both
// waits can outlast the tab, so the guard is checked after each of them before a member is
// touched.
QCoro::Task<void> SpaceEditContentTab::addFiles()
{
    const QPointer<SpaceEditContentTab> self(this);
    const QList<PickedFile> picked = co_await m_pickFiles(this);
    if (!self || picked.isEmpty())
        co_return;
    const QPointer<SpacesViewModel> spaces(m_providers.notifier(spacesProvider));
    QSet<QString> existing;
    try {
        // Asks for the list afresh and does not use the one on screen, so the names are compared
        // with the answer received after the picking.
        const QList<SpaceFileInfo> files = co_await spaces->getSpaceFileInfos(m_session.space().id);
        for (const SpaceFileInfo &file : files)
            existing.insert(file.fileName);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        printWarning(QStringLiteral("파일 목록 조회 오류: ") + errorText(failure));
        // Without the stored names a picked file could not be told from one already there.
        if (self) {
            showNotice(this, Notice::failure(failureShownText(
                                 filesFailedLead + QStringLiteral(" 다시 시도해 주세요."), failure)));
        }
        co_return;
    }
    // The tab may have become busy during the waits, although the card was enabled when it was
    // clicked.
    if (!self || m_busy)
        co_return;
    for (const PickedFile &file : picked) {
        // A name is refused if it is stored already or if the session does not take it. Each
        // refusal gets its own warning and the loop goes on: of a.pdf and b.pdf with a.pdf stored,
        // b.pdf is still offered to the queue.
        if (existing.contains(file.name) || !m_session.addPendingFile(file))
            showNotice(this,
                       Notice::warning(QStringLiteral("파일 \"%1\"은 이미 존재합니다.").arg(file.name)));
    }
}

void SpaceEditContentTab::showAddYouTubeDialog()
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("addYouTubeDialog"));
    dialog->setWindowTitle(QStringLiteral("YouTube URL 추가"));
    // The dialog frees itself on closing, whether accepted or rejected. open() returns at once, so
    // the handlers capture pointers by value and no local variable by reference.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *field = new QLineEdit(m_youtubeText, dialog);
    field->setObjectName(QStringLiteral("youtubeUrlField"));
    field->setFixedWidth(400);
    field->setPlaceholderText(QStringLiteral("https://www.youtube.com/watch?v=..."));
    auto *cancel = new QPushButton(QStringLiteral("취소"), dialog);
    // Leaves the add button as the one that Enter in the field presses.
    cancel->setAutoDefault(false);
    auto *add = new QPushButton(QStringLiteral("추가"), dialog);
    add->setObjectName(QStringLiteral("youtubeAddButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(contentTabHeading(QStringLiteral("YouTube URL 추가"), dialog));
    layout->addWidget(field);
    layout->addLayout(buttons);

    // What was typed and cancelled is there again next time.
    connect(field, &QLineEdit::textChanged, this, [this](const QString &text) { m_youtubeText = text; });
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, [this, dialog, field] {
        const QString url = field->text().trimmed();
        if (!url.isEmpty()) {
            if (m_busy || !m_session.addPendingUrl(url))
                showNotice(this, Notice::warning(QStringLiteral("이미 추가된 URL입니다.")));
            // Clearing the field fires textChanged, which empties the remembered text as well, so
            // the next dialog starts blank.
            field->clear();
        }
        // Closes on blank input too, in which case nothing is queued.
        dialog->accept();
    });
    dialog->open();
}

// Offers the notes that are neither stored in the space nor waiting, and queues the chosen ones
// when the dialog is accepted.
QCoro::Task<void> SpaceEditContentTab::showAddNoteDialog()
{
    const AsyncValue<QList<SpaceFileInfo>> files =
        m_providers.read(spaceFileInfosProvider(m_session.space().id));
    // Without the stored list it is unknown which notes are taken, so no dialog opens.
    if (!files.hasValue())
        co_return;
    QSet<QString> taken;
    for (const SpaceFileInfo &file : files.value()) {
        if (file.fileExt == u"note") {
            // The note's id is recovered from the file id; a file id that yields none excludes
            // nothing.
            if (const std::optional<QString> id = space_file_ids::noteIdOf(file.fileId))
                taken.insert(*id);
        }
    }
    for (const NoteModel &note : m_session.pendingNotes())
        taken.insert(note.id.value_or(QString()));
    QList<NoteModel> candidates;
    for (const NoteModel &note : std::as_const(m_availableNotes)) {
        // A note without an id cannot be compared with the taken ones and is left out.
        if (note.id && !taken.contains(*note.id))
            candidates << note;
    }
    if (candidates.isEmpty()) {
        showNotice(this, Notice::warning(QStringLiteral("추가할 수 있는 노트가 없습니다.")));
        co_return;
    }
    const QPointer<SpaceEditContentTab> self(this);
    // The choice, in the order it was made, lives here as long as the dialog is open.
    QList<NoteModel> chosen;
    const bool candidatesLoading = false;
    QPointer<NoteSelectionDialog> dialog = new NoteSelectionDialog(candidates, candidatesLoading, chosen,
                                                                   this, NoteSelectionDialog::Closing::Add);
    // Toggling works by id: if nothing was removed the note was not chosen yet and goes to the
    // end, so toggling A, B and A again leaves only B. The list is captured by reference into this
    // coroutine's frame, which stays alive while the dialog is awaited.
    connect(dialog, &NoteSelectionDialog::toggled, dialog, [&chosen, dialog](const NoteModel &note) {
        if (chosen.removeIf([&note](const NoteModel &other) { return other.id == note.id; }) == 0)
            chosen.append(note);
        dialog->render();
    });
    co_await awaitDialog(dialog);
    // The dialog is a child of the tab and disappears with it, so both pointers are checked before
    // the result is read.
    if (!self || !dialog)
        co_return;
    if (dialog->result() == QDialog::Accepted && !m_busy)
        m_session.addPendingNotes(chosen);
    // Closing does not delete this dialog, so its result could still be read above; it is released
    // here.
    dialog->deleteLater();
}

} // namespace hl

#include "moc_space_edit_content_tab.cpp"
