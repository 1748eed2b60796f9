/*
 * Collects files, YouTube addresses and notes for a space and hands them to a creation run, then
 * closes with the run's result or with none. Each change to the three lists redraws the rows
 * through render(), while the run's own changed signal goes through renderRun(), which locks the
 * controls while it works. The slow steps are coroutines that hold the dialog through a QPointer
 * and test it after each wait, because the dialog can be destroyed meanwhile. The run is shared,
 * so a coroutine still waiting keeps it alive after the dialog has gone. m_result decides how
 * closing behaves: once it is set, leaving counts as accepting.
 */
#include "features/spaces/views/space_file_dialog.h"

#include "backend/auth/user.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/notes/view_models/note_reads.h"
#include "features/spaces/view_models/file_size_text.h"
#include "features/spaces/view_models/space_creation_run.h"
#include "features/spaces/view_models/spaces_view_model.h"
#include "features/spaces/views/content_source_card.h"
#include "features/spaces/views/note_selection_dialog.h"
#include "features/spaces/views/pending_content_row.h"
#include "features/spaces/views/youtube_url_dialog.h"
#include "ui/await_dialog.h"
#include "ui/busy_button.h"
#include "ui/file_picker.h"
#include "ui/message_bar.h"
#include "ui/spawn_shown.h"
#include "ui/theme_style.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroSignal>

#include <algorithm>

namespace hl {

namespace {

QLabel *fileDialogHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
    return label;
}

// Bytes already in memory win over the path, so a file that carries both is measured without
// touching the disk. A path that no longer exists gives 0, as does a file with neither.
qint64 fileSizeOf(const PickedFile &file)
{
    if (file.bytes)
        return file.bytes->size();
    return file.path ? QFileInfo(*file.path).size() : 0;
}

// Waits for the dialog to close and hands over its result. The accept or reject code is not looked
// at: what counts is whether a run stored a result in the dialog. The pointer is guarded because a
// parent that closes takes the dialog with it, which is answered like leaving without content.
QCoro::Task<std::optional<QJsonObject>> contentOf(QPointer<SpaceFileDialog> dialog)
{
    co_await awaitDialog(dialog);
    if (!dialog)
        co_return std::nullopt;
    // Copied out before deleteLater(), since the reference that result() returns points into the
    // dialog.
    const std::optional<QJsonObject> result = dialog->result();
    dialog->deleteLater();
    co_return result;
}

} // namespace

// Lower case and without the dot, because _pickFiles() puts "*." in front of each to build the
// picker's filter.
const QStringList SpaceFileDialog::fileExtensions{
    QStringLiteral("pdf"),  QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("hwp"),
    QStringLiteral("hwpx"), QStringLiteral("txt"), QStringLiteral("ppt"),  QStringLiteral("pptx"),
    QStringLiteral("xls"),  QStringLiteral("xlsx")};

// The initialisers follow the order of the members in the class: the run needs the providers and
// the space info, the labels in the run area need that area as their parent, and the busy state
// needs the add button it wraps. Moving a member in the header can break this.
SpaceFileDialog::SpaceFileDialog(ProviderContainer &providers, SpaceInfo spaceInfo, QWidget *parent)
    : QDialog(parent)
    , m_providers(providers)
    , m_spaceInfo(std::move(spaceInfo))
    , m_run(std::make_shared<SpaceCreationRun>(m_providers, m_spaceInfo))
    , m_close(new QToolButton(this))
    , m_countBadge(new QLabel(this))
    , m_list(new QWidget)
    , m_listLayout(new QVBoxLayout(m_list))
    , m_runArea(new QWidget(this))
    , m_status(new QLabel(m_runArea))
    , m_detail(new QLabel(m_runArea))
    , m_progress(new QProgressBar(m_runArea))
    , m_failures(new QLabel(this))
    , m_cancel(new QPushButton(QStringLiteral("취소"), this))
    , m_add(new QPushButton(QStringLiteral("추가"), this))
    , m_done(new QPushButton(QStringLiteral("닫기"), this))
    , m_addBusy(new BusyButton(m_add, theme::onAccent))
{
    setObjectName(QStringLiteral("spaceFileDialog"));
    setWindowTitle(QStringLiteral("출처"));
    setModal(true);
    // Sizes follow the parent's window. A window of 1000 by 800 gives a width of 650 and a height
    // of up to 640; one 600 high would give 480, so the minimum of 500 takes over and the maximum
    // does not fall below it.
    const QSize window = parent ? parent->window()->size() : QSize(1000, 800);
    setFixedWidth(window.width() * 65 / 100);
    setMinimumHeight(500);
    setMaximumHeight(std::max(500, window.height() * 8 / 10));
    resize(width(), maximumHeight());

    auto *title = new QLabel(QStringLiteral("출처"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    m_close->setObjectName(QStringLiteral("spaceFileDialogClose"));
    m_close->setText(QStringLiteral("✕"));
    m_close->setAutoRaise(true);
    auto *header = new QHBoxLayout;
    header->addWidget(title);
    header->addStretch();
    header->addWidget(m_close);

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->addWidget(fileDialogHeading(QStringLiteral("콘텐츠 추가"), body));
    bodyLayout->addWidget(buildCards());
    auto *listHeader = new QHBoxLayout;
    listHeader->addWidget(fileDialogHeading(QStringLiteral("선택된 콘텐츠"), body));
    m_countBadge->setObjectName(QStringLiteral("contentCountBadge"));
    m_countBadge->setStyleSheet(
        theme::styleSheet(QStringLiteral("color: %2; background: %1; border-radius: 8px; padding: 2px 8px;"),
                          {theme::accent, theme::textOnDark}));
    listHeader->addWidget(m_countBadge);
    listHeader->addStretch();
    bodyLayout->addLayout(listHeader);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(m_list);
    bodyLayout->addStretch();
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);

    m_runArea->setObjectName(QStringLiteral("uploadRunArea"));
    m_status->setObjectName(QStringLiteral("uploadStatus"));
    m_status->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_status->setWordWrap(true);
    m_detail->setObjectName(QStringLiteral("uploadDetail"));
    m_detail->setStyleSheet(
        theme::styleSheet(QStringLiteral("color: %1; font-size: 12px;"), {theme::secondaryText}));
    m_detail->setWordWrap(true);
    m_progress->setObjectName(QStringLiteral("uploadProgress"));
    // Thousandths rather than percent, so that the bar moves smoothly on long uploads. renderRun()
    // multiplies the run's progress by the same 1000, so the two numbers must change together.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    auto *runLayout = new QVBoxLayout(m_runArea);
    runLayout->setContentsMargins(0, 0, 0, 0);
    runLayout->addWidget(m_status);
    runLayout->addWidget(m_detail);
    runLayout->addWidget(m_progress);
    m_failures->setObjectName(QStringLiteral("uploadFailures"));
    m_failures->setWordWrap(true);
    m_failures->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::dangerText}));
    // Lets the user select and copy the failure reasons, for instance to pass them on.
    m_failures->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_cancel->setObjectName(QStringLiteral("spaceFileCancel"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them. Switched off for the three footer buttons, so that Enter does not start or
    // leave a run by accident.
    m_cancel->setAutoDefault(false);
    m_add->setObjectName(QStringLiteral("spaceFileAdd"));
    m_add->setAutoDefault(false);
    m_add->setStyleSheet(
        theme::styleSheet(QStringLiteral("QPushButton { background: %1; color: %2; padding: 6px 18px; "
                                         "border-radius: 6px; }"),
                          {theme::accent, theme::onAccent}));
    m_done->setObjectName(QStringLiteral("spaceFileDone"));
    m_done->setAutoDefault(false);
    auto *footer = new QHBoxLayout;
    footer->addStretch();
    footer->addWidget(m_cancel);
    footer->addWidget(m_add);
    footer->addWidget(m_done);

    auto *column = new QVBoxLayout(this);
    column->addLayout(header);
    // The scroll area takes all the spare height, which keeps the run's state, the failures and
    // the footer in view however long the list of chosen content grows.
    column->addWidget(scroll, 1);
    column->addWidget(m_runArea);
    column->addWidget(m_failures);
    column->addLayout(footer);

    // The header button goes through the dialog's own reject(), which may ask first. The cancel
    // button below skips that question, which is possible because renderRun() disables it during a
    // run and hides it once there is a result.
    connect(m_close, &QToolButton::clicked, this, &SpaceFileDialog::reject);
    connect(m_cancel, &QPushButton::clicked, this, &SpaceFileDialog::closeWithoutResult);
    connect(m_add, &QPushButton::clicked, this, [this] {
        spawn(this, _uploadAndProcessContent(), QStringLiteral("Error message: 처리 실패: "));
    });
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    // Progress redraws only the run's part and not the rows, so a frequent signal does not rebuild
    // the whole list each time.
    connect(m_run.get(), &SpaceCreationRun::changed, this, &SpaceFileDialog::renderRun);

    spawn(this, _loadAvailableNotes(), QStringLiteral("노트 로드 오류: "));
    render();
}

SpaceFileDialog::~SpaceFileDialog()
{
    // A run still going has nobody to show it to: it ends after its current step.
    m_run->stop();
}

// The returned step keeps a reference to the container, not a copy, so the container must outlive
// the step.
SpaceContentStep SpaceFileDialog::contentStep(ProviderContainer &providers)
{
    // Not a coroutine itself: its capture goes with whoever holds the step, while the wait goes on.
    return [&providers](QWidget *parent, SpaceInfo info) {
        // contentOf() is the coroutine and takes the dialog as a parameter, which lives in the
        // coroutine's own frame. The wait therefore needs nothing from this lambda once the call
        // has returned.
        return contentOf(new SpaceFileDialog(providers, std::move(info), parent));
    };
}

QWidget *SpaceFileDialog::buildCards()
{
    auto *cards = new QWidget(this);
    auto *row = new QHBoxLayout(cards);
    row->setContentsMargins(0, 0, 0, 0);
    auto *files = new ContentSourceCard(QStringLiteral("📄"), QStringLiteral("파일"),
                                        QStringLiteral("PDF, DOCX, HWP 등"), cards);
    files->setObjectName(QStringLiteral("filesCard"));
    auto *youtube = new ContentSourceCard(QStringLiteral("▶️"), QStringLiteral("YouTube"),
                                          QStringLiteral("동영상 자막 추출"), cards);
    youtube->setObjectName(QStringLiteral("youtubeCard"));
    auto *notes = new ContentSourceCard(QStringLiteral("📝"), QStringLiteral("노트"),
                                        QStringLiteral("내가 작성한 노트"), cards);
    notes->setObjectName(QStringLiteral("notesCard"));
    // Kept so that renderRun() can switch all the cards off together while the lists must not
    // change.
    m_cards = {files, youtube, notes};
    for (ContentSourceCard *card : std::as_const(m_cards))
        row->addWidget(card);
    connect(files, &ContentSourceCard::clicked, this, [this] {
        spawn(this, _pickFiles(), QStringLiteral("파일 선택 오류: "),
              QStringLiteral("파일을 고르지 못했습니다. 다시 시도해 주세요."));
    });
    connect(youtube, &ContentSourceCard::clicked, this, [this] {
        spawn(this, _showAddYouTubeDialog(), QStringLiteral("YouTube URL 추가 오류: "),
              QStringLiteral("YouTube 영상을 추가하지 못했습니다. 다시 시도해 주세요."));
    });
    connect(notes, &ContentSourceCard::clicked, this, &SpaceFileDialog::_showNoteSelectionDialog);
    return cards;
}

// Decides whether there is anything to create a space with: it shows the add button in renderRun()
// and guards the start in _uploadAndProcessContent().
bool SpaceFileDialog::hasPendingItems() const
{
    return !_selectedFiles.isEmpty() || !_youtubeUrls.isEmpty() || !_selectedNotes.isEmpty();
}

void SpaceFileDialog::render()
{
    renderList();
    renderRun();
}

// Throws away all rows and builds them again from the three lists, so the rows hold no state of
// their own. Files come first, then notes, then addresses, whatever order they were added in.
void SpaceFileDialog::renderList()
{
    // takeAt() hands over the layout item but not the widget it shows, so both are disposed of
    // here. The widget is hidden at once and deleted later, because this often runs inside the
    // click of a remove button that sits in one of these rows.
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Read from the member that renderRun() keeps up to date, not from the run, so the rows match
    // the state for which they were last built.
    const bool idle = m_listEditable;
    const qsizetype count = _selectedFiles.size() + _selectedNotes.size() + _youtubeUrls.size();
    m_countBadge->setText(QStringLiteral("%1개").arg(count));
    m_countBadge->setVisible(count > 0);
    if (count == 0) {
        auto *placeholder = new QLabel(QStringLiteral("위의 버튼을 사용하여 콘텐츠를 추가하세요\n"
                                                      "파일, 노트, YouTube 링크를 추가할 수 있습니다"),
                                       m_list);
        placeholder->setObjectName(QStringLiteral("contentPlaceholder"));
        placeholder->setAlignment(Qt::AlignCenter);
        placeholder->setMinimumHeight(120);
        placeholder->setStyleSheet(
            theme::styleSheet(QStringLiteral("color: %1; border: 1px dashed %2; border-radius: 12px;"),
                              {theme::secondaryText, theme::strongBorder}));
        m_listLayout->addWidget(placeholder);
        return;
    }
    // The row remembers its position in the list. That holds because adding or removing a file
    // redraws the list: with three files, removing number 0 rebuilds the other two as 0 and 1
    // before another click can arrive.
    for (int i = 0; i < _selectedFiles.size(); ++i) {
        const PickedFile &file = _selectedFiles.at(i);
        auto *row = new PendingContentRow(QStringLiteral("📄"), file.name, _formatFileSize(fileSizeOf(file)),
                                          idle, m_list);
        connect(row, &PendingContentRow::removeRequested, this, [this, i] {
            _selectedFiles.removeAt(i);
            render();
        });
        m_listLayout->addWidget(row);
    }
    // A note row keeps the note itself instead of a position. The note is in the selection, so
    // toggling it takes it out, and an open picker is redrawn by the same call.
    for (const NoteModel &note : std::as_const(_selectedNotes)) {
        auto *row =
            new PendingContentRow(QStringLiteral("📝"), note.title, noteCreatedText(note), idle, m_list);
        connect(row, &PendingContentRow::removeRequested, this, [this, note] { _toggleNoteSelection(note); });
        m_listLayout->addWidget(row);
    }
    for (int i = 0; i < _youtubeUrls.size(); ++i) {
        auto *row = new PendingContentRow(QStringLiteral("▶️"), _youtubeUrls.at(i),
                                          QStringLiteral("YouTube 동영상"), idle, m_list);
        connect(row, &PendingContentRow::removeRequested, this, [this, i] { _removeYouTubeUrl(i); });
        m_listLayout->addWidget(row);
    }
}

// Brings the controls in line with one of three states: choosing, running, or finished with a
// result still on screen. It derives everything from the run and m_result, so it can be called at
// any time and as often as needed.
void SpaceFileDialog::renderRun()
{
    const SpaceCreationRun &run = *m_run;
    const bool running = run.isUploading();
    const bool finishedWithProblems = m_result.has_value();
    // The remove buttons exist only while the list may change.
    if (const bool editable = !running && !finishedWithProblems; editable != m_listEditable) {
        // Set before the rows are rebuilt, because renderList() reads it to decide whether they
        // get remove buttons. The comparison above keeps progress updates from rebuilding the rows
        // when nothing about editing has changed.
        m_listEditable = editable;
        renderList();
    }
    for (ContentSourceCard *card : std::as_const(m_cards))
        card->setEnabled(!running && !finishedWithProblems);
    m_runArea->setVisible(running || finishedWithProblems);
    m_status->setText(run.uploadStatus());
    m_detail->setText(run.progressDetail());
    m_detail->setVisible(!run.progressDetail().isEmpty());
    // The fraction is cut to whole thousandths: 0.2567 becomes 256.
    m_progress->setValue(int(run.uploadProgress() * 1000));
    QStringList failures;
    for (const SpaceCreationFailure &failure : run.failures())
        failures.append(QStringLiteral("• %1: %2").arg(failure.item, failure.reason));
    m_failures->setText(failures.join(QLatin1Char('\n')));
    m_failures->setVisible(!failures.isEmpty());
    // Once there is a result the space exists, so cancelling no longer makes sense; the close
    // button takes the place of both cancel and add.
    m_cancel->setVisible(!finishedWithProblems);
    m_cancel->setEnabled(!running);
    m_add->setVisible(hasPendingItems() && !finishedWithProblems);
    m_add->setEnabled(!running);
    m_addBusy->setBusy(running);
    m_done->setVisible(finishedWithProblems);
}

const QString SpaceFileDialog::notesFailedLead = QStringLiteral("노트 목록을 불러오지 못했습니다.");

// Loads the user's notes once, from the constructor. Without a signed-in user the load is skipped
// and the list stays empty, but the loading flag is still cleared and notesLoaded still sent. A
// failure ends the same way after telling the user.
QCoro::Task<void> SpaceFileDialog::_loadAvailableNotes()
{
    const QPointer<SpaceFileDialog> self(this);
    const std::optional<backend::User> user = currentUser(m_providers);
    if (user) {
        try {
            const QList<NoteModel> notes = co_await fetchMyNotes(m_providers, user->id());
            if (!self)
                co_return;
            _availableNotes = notes;
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            // Logged before the dialog is tested, so the failure is recorded even when nobody is
            // left to show it to.
            printWarning(QStringLiteral("노트 로드 오류: ") + errorText(failure));
            if (!self)
                co_return;
            showNotice(this, Notice::failure(failureShownText(
                                 notesFailedLead + QStringLiteral(" 창을 닫고 다시 열어 주세요."), failure)));
        }
    }
    _isLoadingNotes = false;
    // The picker may have been opened while the notes were still loading; it is redrawn now that
    // loading has ended, with or without notes.
    if (m_notePicker)
        m_notePicker->render();
    Q_EMIT notesLoaded();
}

void SpaceFileDialog::addFiles(const QList<PickedFile> &files)
{
    // Appended as they come, with no look for duplicates: picking the same file twice gives two
    // rows, each removed on its own.
    _selectedFiles.append(files);
    render();
}

QCoro::Task<void> SpaceFileDialog::_pickFiles()
{
    if (m_run->isUploading())
        co_return;
    const QPointer<SpaceFileDialog> self(this);
    QStringList patterns;
    for (const QString &extension : fileExtensions)
        patterns.append(QStringLiteral("*.") + extension);
    // The extensions become one filter, such as "문서 (*.pdf *.doc *.docx)". Several files can be
    // picked at once.
    const QStringList paths = co_await pickPaths(
        this, QStringLiteral("파일 선택"), QStringLiteral("문서 (%1)").arg(patterns.join(QLatin1Char(' '))),
        QFileDialog::ExistingFiles);
    // An upload started meanwhile has taken the list as it was.
    if (!self || m_run->isUploading())
        co_return;
    QList<PickedFile> picked;
    // Only the path is kept here and the content is not read, so picking large files costs no
    // memory. fileSizeOf() asks the disk for such an entry's size.
    for (const QString &path : paths)
        picked.append(PickedFile{.name = QFileInfo(path).fileName(), .bytes = std::nullopt, .path = path});
    if (!picked.isEmpty())
        addFiles(picked);
}

// Blanks around the text are dropped before the comparison, so " abc " is refused when "abc" is
// already listed. The match is otherwise exact, capital letters included. Blank input is ignored
// without a message.
void SpaceFileDialog::addYouTubeUrl(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return;
    if (_youtubeUrls.contains(text)) {
        showNotice(this, Notice::failure(QStringLiteral("이미 추가된 URL입니다.")));
        return;
    }
    _youtubeUrls.append(text);
    render();
}

QCoro::Task<void> SpaceFileDialog::_showAddYouTubeDialog()
{
    if (m_run->isUploading())
        co_return;
    const QPointer<SpaceFileDialog> self(this);
    const QPointer<YouTubeUrlDialog> dialog = new YouTubeUrlDialog(_youtubeUrlController, this);
    const int answer = co_await awaitDialog(dialog);
    if (!self)
        co_return;
    // Deleted on both answers, before the answer is looked at, so a cancelled dialog does not stay
    // behind as a child of this one.
    if (dialog)
        dialog->deleteLater();
    if (answer != QDialog::Accepted)
        co_return;
    // The field's text is taken and the field emptied before adding, so the next dialog starts
    // blank. After a cancel the text is left as it is.
    const QString text = _youtubeUrlController;
    _youtubeUrlController.clear();
    addYouTubeUrl(text);
}

void SpaceFileDialog::_showNoteSelectionDialog()
{
    if (m_run->isUploading() || m_notePicker)
        return;
    m_notePicker = new NoteSelectionDialog(_availableNotes, _isLoadingNotes, _selectedNotes, this);
    // Deleting the picker when it closes also clears the QPointer, and that is what lets the guard
    // above open a new one on the next click.
    m_notePicker->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_notePicker, &NoteSelectionDialog::toggled, this, &SpaceFileDialog::_toggleNoteSelection);
    m_notePicker->open();
}

void SpaceFileDialog::_toggleNoteSelection(const NoteModel &note)
{
    // Removes by id and adds only when nothing was removed, so one call serves both directions.
    // Comparing ids means a freshly loaded copy of a note still matches the chosen one. The
    // picker's toggles and the rows' remove buttons both come here.
    const qsizetype removed =
        _selectedNotes.removeIf([&](const NoteModel &chosen) { return chosen.id == note.id; });
    if (removed == 0)
        _selectedNotes.append(note);
    render();
    if (m_notePicker)
        m_notePicker->render();
}

void SpaceFileDialog::_removeYouTubeUrl(int index)
{
    if (index >= 0 && index < _youtubeUrls.size())
        _youtubeUrls.removeAt(index);
    render();
}

QCoro::Task<void> SpaceFileDialog::_uploadAndProcessContent()
{
    if (m_run->isUploading() || !hasPendingItems())
        co_return;
    const QPointer<SpaceFileDialog> self(this);
    // A second owner for the time of the wait: destroying the dialog stops the run, but the object
    // must last until start() has returned.
    const std::shared_ptr<SpaceCreationRun> run = m_run;
    // Copies, so the lists stay in the dialog. When the run fails, the user still has everything
    // chosen and can press the add button again.
    SpaceCreationRun::Content content{
        .files = _selectedFiles, .youtubeUrls = _youtubeUrls, .notes = _selectedNotes};
    std::optional<QJsonObject> result;
    try {
        result = co_await SpaceCreationRun::start(run, std::move(content));
    } catch (const NoticedFailure &failure) {
        // The run logged the detail.
        if (self) {
            showNotice(self, Notice::failure(failureShownText(failure.notice().text, failure.cause())));
            render();
        }
        co_return;
    }
    // A run can end without a result; the dialog is then left open and unchanged.
    if (!self || !result)
        co_return;
    // From here on reject() treats closing as accepting, so the caller learns of the new space
    // even if the user leaves by Escape.
    m_result = result;
    // Only a run with neither failed items nor a completion error closes by itself. With nine of
    // ten files stored, for example, the dialog stays and lists the tenth.
    if (run->failures().isEmpty() && run->completionError().isEmpty()) {
        accept();
        co_return;
    }
    // The space exists; what could not be stored stays on screen until the user closes the dialog.
    render();
}

void SpaceFileDialog::reject()
{
    // The order of the tests matters. An existing result comes first and is handed over; next, a
    // run still going asks before it is given up; anything else closes at once. While a clean-up
    // is under way the question is skipped, so a second close does not ask again.
    if (m_result) {
        accept();
        return;
    }
    if (m_run->isUploading() && !_isCleaningUp) {
        spawn(this, _showConfirmExitDialog(), QStringLiteral("정리 중 오류 발생: "),
              QStringLiteral("추가한 콘텐츠를 정리하지 못했습니다. 잠시 후 다시 시도해 주세요."));
        return;
    }
    closeWithoutResult();
}

void SpaceFileDialog::closeWithoutResult()
{
    // Calls the base class by name, because a plain reject() would go back through the override
    // above and its question.
    QDialog::reject();
}

QCoro::Task<void> SpaceFileDialog::_showConfirmExitDialog()
{
    // Close can be pressed again while the question is still being put up; this keeps it to one
    // question at a time.
    if (m_confirming)
        co_return;
    m_confirming = true;
    const QPointer<SpaceFileDialog> self(this);
    const QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("업로드 취소"),
                        QStringLiteral("파일 업로드를 취소하고 나가시겠습니까? 임시로 "
                                       "생성된 공간과 업로드된 파일은 삭제됩니다."),
                        QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("uploadExitConfirmation"));
    QPushButton *stay = box->addButton(QStringLiteral("계속 업로드"), QMessageBox::RejectRole);
    stay->setObjectName(QStringLiteral("continueUpload"));
    QPushButton *leave = box->addButton(QStringLiteral("취소 및 나가기"), QMessageBox::AcceptRole);
    leave->setObjectName(QStringLiteral("cancelAndLeave"));
    leave->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::dangerText}));
    // Enter keeps the upload going, so leaving takes a deliberate choice.
    box->setDefaultButton(stay);
    co_await awaitDialog(box);
    if (!self)
        co_return;
    m_confirming = false;
    // Only a click on the leave button counts. Escape, or a box destroyed while open, means
    // staying.
    const bool confirmed = box && box->clickedButton() == leave;
    if (box)
        box->deleteLater();
    if (!confirmed)
        co_return;
    co_await _cleanupIncompleteUpload();
    if (self)
        closeWithoutResult();
}

// Stops the run, waits until it has ended, then deletes the space it began. It works from its own
// copies of the pointers, so it carries on to the deletion even when the dialog is closed halfway.
QCoro::Task<void> SpaceFileDialog::_cleanupIncompleteUpload()
{
    if (_isCleaningUp)
        co_return;
    _isCleaningUp = true;
    const QPointer<SpaceFileDialog> self(this);
    const std::shared_ptr<SpaceCreationRun> run = m_run;
    // Held, not the container: the dialog, and the container it lent, may be gone once the run has
    // stopped. The space is still deleted while the list of spaces is there.
    const QPointer<SpacesViewModel> spaces(m_providers.notifier(spacesProvider));
    // The run stops before its next write, so nothing lands in the space after it is deleted.
    run->stop();
    // The wait is for a signal, so it is entered only while the run is going; for a run that has
    // already ended the signal would not come again.
    if (run->isUploading())
        co_await qCoro(run.get(), &SpaceCreationRun::finished);
    // Read after the run has ended, so a space created by its last step is found too. Without an
    // id nothing was created and there is nothing to delete.
    if (const std::optional<QString> spaceId = run->tempSpaceId(); spaceId && spaces) {
        printLine(QStringLiteral("불완전한 업로드로 인한 공간 삭제: ") + *spaceId);
        try {
            co_await spaces->deleteSpace(*spaceId);
        } catch (...) {
            // Clean-up after the user cancelled; a half-made space stays listed for them to delete.
            printWarning(QStringLiteral("정리 중 오류 발생: ") + errorText(std::current_exception()));
        }
    }
    if (!self)
        co_return;
    // Cleared before the signal, so whoever listens to it already sees isCleaningUp() as false.
    _isCleaningUp = false;
    Q_EMIT cleanupFinished();
}

} // namespace hl

#include "moc_space_file_dialog.cpp"
