/*
 * Joins one open note's view model to the widgets that show and change it. The constructor stacks
 * the information row above the editor, floats the action column over both, and connects their
 * requests to the methods with an underscore. Those methods pass the work to the view model or to
 * the page's panels, and results come back as view model signals that redraw the buttons, replace
 * the document or switch read-only. The button column is derived afresh in renderActions() from
 * the note, the user, the fork state and the number of open merge requests. Methods that wait are
 * coroutines, and the pane may be destroyed during a wait, so they check a QPointer before
 * touching it again.
 */
#include "features/notes/views/pane/note_editor_pane.h"

#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "document/document_reader.h"
#include "features/notes/view_models/note_pane_facts.h"
#include "features/notes/view_models/note_pane_view_model.h"
#include "features/notes/view_models/note_save_failure.h"
#include "features/notes/view_models/note_view_model.h"
#include "features/notes/views/note_page_panels.h"
#include "features/notes/views/pane/note_action_column.h"
#include "features/notes/views/pane/note_info_row.h"
#include "features/notes/views/pane/note_pane_glyph.h"
#include "router/navigator_provider.h"
#include "ui/message_bar.h"
#include "ui/press_outside_watcher.h"
#include "ui/richtext/image_store.h"
#include "ui/richtext/rich_text_controller.h"
#include "ui/richtext/rich_text_editor.h"
#include "ui/richtext/rich_text_editor_area.h"
#include "ui/richtext/space_shortcuts.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

namespace {

constexpr int floatingButtonsMargin = 16;

// Taps reach whatever the host set last, also after the editor was made.
richtext::LinkTaps forwardedLinkTaps(const std::shared_ptr<richtext::LinkTaps> &taps)
{
    // Builds one forwarder for the given member of LinkTaps. It holds the shared struct and looks
    // the handler up at tap time, which is why setLinkTaps() assigns into that struct instead of
    // replacing the pointer. A handler that was not set is skipped.
    const auto forward = [taps](richtext::LinkTap richtext::LinkTaps::*which) {
        return [taps, which](const QString &name) {
            if (const richtext::LinkTap &tap = (*taps).*which)
                tap(name);
        };
    };
    return {forward(&richtext::LinkTaps::onNoteLinkTap), forward(&richtext::LinkTaps::onCanvasLinkTap),
            forward(&richtext::LinkTaps::onPdfLinkTap)};
}

} // namespace

const QString NoteEditorPane::likeFailedText = QStringLiteral("좋아요를 반영하지 못했습니다.");
const QString NoteEditorPane::reloadFailedText = QStringLiteral("노트를 다시 불러오지 못했습니다.");

// The view model and the controller are children of the pane and are made before the widgets,
// since the information row and the editor take them in their constructors.
NoteEditorPane::NoteEditorPane(ProviderContainer &providers, NoteModel note,
                               std::shared_ptr<NoteForkStates> forkStates,
                               std::shared_ptr<const NotePagePanels> panels, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_panels(std::move(panels))
    , m_images(m_providers.read(richtext::imageStoreProvider))
    , m_viewModel(new NotePaneViewModel(m_providers, std::move(note), std::move(forkStates), this))
    , m_controller(new richtext::RichTextController(this))
    , m_linkTaps(std::make_shared<richtext::LinkTaps>())
{
    setObjectName(QStringLiteral("noteEditorPane"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_infoRow = new NoteInfoRow(m_providers, *m_viewModel, m_images, content);
    column->addWidget(m_infoRow);
    m_editor = new richtext::RichTextEditor(
        m_controller, richtext::noteEditorBuilders(forwardedLinkTaps(m_linkTaps)), m_images);
    m_editor->setObjectName(QStringLiteral("noteEditor"));
    m_editor->setSpaceShortcuts(richtext::noteSpaceShortcuts());
    m_area = new richtext::RichTextEditorArea(m_editor, content);
    column->addWidget(m_area, 1);
    row->addWidget(content, 1);

    // Parented to the pane but put in no layout, so it can lie over the editor;
    // placeFloatingButtons() gives it its geometry.
    m_actions = new NoteActionColumn(this);
    m_pressAway = new PressOutsideWatcher(this);
    // Presses on the column itself must not count as outside, or a press on one of its buttons
    // would close it before the click is complete.
    m_pressAway->keep(m_actions);
    connect(m_pressAway, &PressOutsideWatcher::pressedOutside, this, [this] { setButtonsExpanded(false); });
    connect(m_actions, &NoteActionColumn::toggleRequested, this, &NoteEditorPane::_toggleButtons);
    connect(m_actions, &NoteActionColumn::createForkRequested, this, &NoteEditorPane::_createFork);
    connect(m_actions, &NoteActionColumn::createMergeRequestRequested, this,
            [this] { spawn(this, _createMergeRequest(), QStringLiteral("Error creating merge request: ")); });
    connect(m_actions, &NoteActionColumn::mergeRequestsRequested, this, [this] {
        spawn(this, _showMergeRequests(), QStringLiteral("Error showing merge requests: "),
              QStringLiteral("머지 요청을 불러오지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
    });
    connect(m_actions, &NoteActionColumn::commentsRequested, this, &NoteEditorPane::_showCommentDialog);
    connect(m_actions, &NoteActionColumn::historyRequested, this, &NoteEditorPane::_showHistory);
    connect(m_actions, &NoteActionColumn::donationRequested, this, &NoteEditorPane::_showDonationDialog);

    connect(m_infoRow, &NoteInfoRow::shareToggleRequested, this,
            [this] { spawn(this, _toggleShare(), QStringLiteral("Error toggling share status: ")); });
    connect(m_infoRow, &NoteInfoRow::likeRequested, this, [this] {
        // A failed like changes nothing on screen but the bar.
        spawn(this, _handleLike(), QStringLiteral("Error handling like: "), likeFailedText);
    });
    // The information row listens to the same signal on its own, so only the action column has to
    // be redrawn here.
    connect(m_viewModel, &NotePaneViewModel::changed, this, &NoteEditorPane::renderActions);
    connect(m_viewModel, &NotePaneViewModel::noteChanged, this, &NoteEditorPane::noteChanged);
    connect(m_viewModel, &NotePaneViewModel::readOnlyChanged, m_controller,
            &richtext::RichTextController::setReadOnly);
    connect(m_viewModel, &NotePaneViewModel::editorReplaced, this, &NoteEditorPane::showDocument);

    // A note without an id has no requests to follow, and m_openRequests then stays 0.
    if (const QString noteId = m_viewModel->noteId(); !noteId.isEmpty()) {
        m_requests = m_providers.watch(mergeRequestsProvider(noteId), [this] {
            const AsyncValue<QList<MergeRequestModel>> requests =
                m_providers.read(mergeRequestsProvider(m_viewModel->noteId()));
            // A list that is loading or has failed counts as no open requests, even if an older
            // value is still there beside the error.
            m_openRequests =
                requests.hasValue() && !requests.hasError() ? openMergeRequestCount(requests.value()) : 0;
            renderActions();
        });
        // The count is also read once by hand for the first drawing; the renderActions() that ends
        // the constructor uses it.
        const AsyncValue<QList<MergeRequestModel>> requests = m_providers.read(mergeRequestsProvider(noteId));
        m_openRequests =
            requests.hasValue() && !requests.hasError() ? openMergeRequestCount(requests.value()) : 0;
    }
    showDocument(m_viewModel->note().content, m_viewModel->isReadOnly());
    // Only from here on: the stored note shown above is no edit of a fork's working copy.
    connect(m_controller, &richtext::RichTextController::changed, this, &NoteEditorPane::followDocumentEdits);
    renderActions();
}

NoteEditorPane::~NoteEditorPane() = default;

void NoteEditorPane::setLinkTaps(richtext::LinkTaps taps)
{
    *m_linkTaps = std::move(taps);
}

// Used for the first document and for each editorReplaced. Loading a document can itself raise the
// controller's changed signal, so callers have to consider followDocumentEdits().
void NoteEditorPane::showDocument(const QJsonArray &content, bool readOnly)
{
    m_controller->setDocument(document::readDocument(content).document);
    m_controller->setReadOnly(readOnly);
}

// Reports an edit to the view model in two cases: a fork hands over a function that yields the
// text, and a shared note outside fork mode reports the edit without content. Edits of a private
// note are not reported from here.
void NoteEditorPane::followDocumentEdits()
{
    // The rest of a long note arriving is no edit.
    if (m_controller->isCompletingLoad())
        return;
    // A fork keeps its working copy: a snapshot now, made JSON when it is read, so that typing into a
    // long note converts nothing.
    if (m_viewModel->isForkMode())
        m_viewModel->documentEdited(
            [snapshot = m_controller->snapshot()] { return snapshot.document().toJson(); });
    else if (m_viewModel->note().isShared)
        m_viewModel->documentEdited({});
}

// Changes the flag and redraws, so the column, the outside-press watcher and the position stay in
// step; change the flag through here.
void NoteEditorPane::setButtonsExpanded(bool expanded)
{
    m_buttonsExpanded = expanded;
    renderActions();
}

void NoteEditorPane::_toggleButtons()
{
    setButtonsExpanded(!m_buttonsExpanded);
}

// Safe to call at any time after construction, since it computes everything from current state and
// keeps nothing from the last call. It runs when the view model, the request count or the expanded
// flag changes.
void NoteEditorPane::renderActions()
{
    const NotePaneActions actions = notePaneActions(m_viewModel->note(), m_viewModel->currentUserId(),
                                                    m_viewModel->forkState(), m_openRequests);
    m_actions->setState(actions, m_buttonsExpanded);
    // The watcher is armed only while the column is open, as a press elsewhere has nothing to
    // close otherwise.
    if (m_buttonsExpanded)
        m_pressAway->arm();
    else
        m_pressAway->disarm();
    // Comes after setState(), because a different set of buttons changes the column's size and its
    // corner has to be worked out again.
    placeFloatingButtons();
}

void NoteEditorPane::placeFloatingButtons()
{
    m_actions->adjustSize();
    const QSize size = m_actions->sizeHint();
    // The bottom right corner is the fixed point, so an opening column grows up and to the left.
    // In a pane of 800 by 600 a column of 48 by 200 is placed at x = 800 - 16 - 48 = 736 and y =
    // 600 - 16 - 200 = 384.
    m_actions->setGeometry(width() - floatingButtonsMargin - size.width(),
                           height() - floatingButtonsMargin - size.height(), size.width(), size.height());
    m_actions->raise();
}

void NoteEditorPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFloatingButtons();
}

QCoro::Task<void> NoteEditorPane::_toggleShare()
{
    // A second request while the first is still running is dropped without a message.
    if (m_viewModel->isSharePending())
        co_return;
    const QPointer<NoteEditorPane> self(this);
    // Taken before the wait, because the toggle changes isShared and the direction could not be
    // told afterwards.
    const bool publishing = !m_viewModel->note().isShared;
    try {
        co_await m_viewModel->_toggleShare();
    } catch (...) {
        if (self)
            showNotice(self, Notice::failure(noteChangeFailureText(
                                 QStringLiteral("공유 상태 변경 중 오류가 발생했습니다: "),
                                 std::current_exception())));
        co_return;
    }
    // Only publishing is announced, as it makes the note read-only for its writer; going back to
    // private shows no message.
    if (self && publishing)
        showMessageBar(
            self, QStringLiteral("노트가 공개모드로 변경되었습니다. 노트를 수정하려면 Fork를 생성해주세요."));
}

// Nothing is caught here: a failure travels to the spawn() in the constructor, which was given the
// text to show.
QCoro::Task<void> NoteEditorPane::_handleLike()
{
    co_await m_viewModel->_handleLike();
}

void NoteEditorPane::_createFork()
{
    // The fork starts from what the editor holds at this moment, and it is started before the
    // focus moves so that the first keys belong to the fork.
    m_viewModel->startFork(m_controller->document().toJson());
    // The user forked to write: the buttons are done, and the keys go into the fork at once, at the
    // caret the reader left (the note's start when none was placed).
    setButtonsExpanded(false);
    m_editor->setFocus(Qt::OtherFocusReason);
    m_editor->ensureCursorVisible();
    showMessageBar(
        this,
        QStringLiteral("수정 모드로 전환되었습니다. Merge Request를 통해 변경사항을 제출할 수 있습니다."));
}

QCoro::Task<void> NoteEditorPane::_createMergeRequest()
{
    const NoteForkState state = m_viewModel->forkState();
    // Without fork mode or a working copy there is nothing to submit, so the dialog is not even
    // opened.
    if (!state.isForkMode || !state.tempContent)
        co_return;
    const QPointer<NoteEditorPane> self(this);
    // Yields no value when the dialog is cancelled. The pane can also disappear while the dialog
    // is open, and both cases end here with the fork untouched.
    const std::optional<QMap<QString, QString>> values = co_await m_panels->askMergeRequest(this);
    if (!self || !values)
        co_return; // cancelled: fork mode stays on
    try {
        // Read after the dialog has closed and before the next wait, while the pane is known to
        // exist.
        const QString editorText = m_controller->plainText();
        const bool submitted = co_await m_viewModel->submitMergeRequest(*values, editorText);
        // A false result means that nothing was submitted, so no success is announced.
        if (self && submitted)
            showMessageBar(self, QStringLiteral("Merge Request가 생성되었습니다."));
    } catch (...) {
        // The log line needs no member of the pane and is written even when the pane is gone; only
        // the notice depends on self.
        qCWarning(logArea()).noquote()
            << QStringLiteral("Error creating merge request: ") + errorText(std::current_exception());
        if (self)
            showNotice(self, Notice::failure(noteChangeFailureText(
                                 QStringLiteral("Merge Request 생성 중 오류가 발생했습니다: "),
                                 std::current_exception())));
    }
}

QCoro::Task<void> NoteEditorPane::_showMergeRequests()
{
    const QPointer<NoteEditorPane> self(this);
    const bool merged = co_await m_panels->showMergeRequests(m_providers, m_viewModel->noteId(), this);
    // A dialog closed without a merge left the note as it was, so it is not fetched again.
    if (!self || !merged)
        co_return;
    try {
        co_await m_viewModel->reloadNote();
    } catch (...) {
        // The page keeps its note and its editor.
        printWarning(QStringLiteral("Error reloading notes: ") + errorText(std::current_exception()));
        // Checked a second time because the reload was another wait during which the pane could
        // go.
        if (self)
            showNotice(this, Notice::failure(reloadFailedText));
    }
}

void NoteEditorPane::_showHistory()
{
    m_panels->openMergeHistory(m_providers, m_viewModel->noteId(), this);
}

void NoteEditorPane::_showCommentDialog()
{
    const NoteModel &note = m_viewModel->note();
    // The comment section is built for a note id and dereferences it below, so a note without one
    // opens no dialog.
    if (!note.id)
        return;
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("noteCommentDialog"));
    // Each request makes a new dialog, and this attribute frees it when it is closed, also through
    // the close button's reject().
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Comments"));
    const QSize windowSize = window()->size();
    // Sized from the top-level window, not from the pane: a window of 1280 by 800 gives a dialog
    // of 768 by 560.
    dialog->resize(int(windowSize.width() * 0.6), int(windowSize.height() * 0.7));
    auto *column = new QVBoxLayout(dialog);
    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(dialog);
    icon->setPixmap(notePaneGlyphIcon(NotePaneGlyph::SpeechBubble, theme::link).pixmap(22, 22));
    header->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("Comments"), dialog);
    title->setStyleSheet(QStringLiteral("font-size:18px; font-weight:bold;"));
    header->addWidget(title);
    header->addStretch();
    auto *close = new QToolButton(dialog);
    close->setObjectName(QStringLiteral("commentDialogClose"));
    close->setIcon(notePaneGlyphIcon(NotePaneGlyph::Close, theme::excerptText));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(m_panels->makeCommentSection(m_providers, note.creatorId, *note.id,
                                                   m_viewModel->currentUserId(), dialog),
                      1);
    // Not modal: the main window would otherwise drop its own close while the dialog is open.
    dialog->show();
}

void NoteEditorPane::_showDonationDialog()
{
    // The callback captures the container instead of the pane, so it does not depend on the pane
    // being alive when it runs. The container itself has to outlive the callback.
    ProviderContainer *providers = &m_providers;
    m_panels->openDonationDialog(
        m_providers, m_viewModel->note().creatorId,
        [providers] { providers->read(navigatorProvider)->go(QStringLiteral("/settings")); }, this);
}

} // namespace hl

#include "moc_note_editor_pane.cpp"
