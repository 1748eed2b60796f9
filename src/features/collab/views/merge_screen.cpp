/*
 * Shows one merge request and, outside history mode, lets it be rejected or accepted. The
 * constructor watches the request, and render() rebuilds all that lies below the heading when it
 * changes: an error text, a spinner or the full review. The full review adds watches on the
 * original note and the fork, which redraw just the two profile blocks through renderHeader(). The
 * methods share pointers into the current body, so render() clears them before it builds a new
 * one. decide() awaits the view model and closes the dialog only when that succeeds.
 */
#include "features/collab/views/merge_screen.h"

#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/views/profile_block.h"
#include "features/notes/view_models/merge_review_view_model.h"
#include "features/notes/view_models/note_view_model.h"
#include "features/notes/views/merge_panes.h"
#include "features/notes/views/merge_status_badge.h"
#include "ui/custom_loading_indicator.h"
#include "ui/message_bar.h"
#include "ui/remove_later.h"
#include "ui/richtext/image_store.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace hl {

namespace {

QLabel *mergeCentredText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("screenMessage"));
    // Plain text, so that angle brackets in an error message are shown as they are and not read as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

MergeScreen::MergeScreen(ProviderContainer &providers, QString mergeRequestId, bool isHistory, QString status,
                         QWidget *parent)
    : QDialog(parent)
    , m_providers(providers)
    , m_mergeRequestId(std::move(mergeRequestId))
    , m_isHistory(isHistory)
    , m_status(std::move(status))
    , m_images(std::make_shared<richtext::ImageStore>())
{
    setObjectName(QStringLiteral("mergeScreen"));
    setWindowTitle(QStringLiteral("머지 요청 상세"));
    resize(1100, 720);
    m_layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("머지 요청 상세"), this);
    heading->setObjectName(QStringLiteral("screenTitle"));
    heading->setStyleSheet(QStringLiteral("font-size:20px; font-weight:700;"));
    m_layout->addWidget(heading);
    m_request = m_providers.watch(selectedMergeRequestProvider(m_mergeRequestId), [this] { render(); });
    // The first drawing is made directly, so the screen has a body even if the request never
    // changes after this.
    render();
}

MergeScreen::~MergeScreen() = default;

void MergeScreen::render()
{
    removeLater(m_body);
    // These widgets all sat inside the old body. renderHeader() and setBusy() test for null to
    // learn whether a widget exists, so a pointer kept past its body would lead them to a removed
    // widget.
    m_panes = nullptr;
    m_header = nullptr;
    m_publisher = nullptr;
    m_requester = nullptr;
    m_rejectButton = nullptr;
    m_acceptButton = nullptr;
    // The note and fork watches belong to the request as last drawn. The error and loading bodies
    // have no header to redraw, and a new request state may name other notes.
    m_note.reset();
    m_fork.reset();
    const AsyncValue<MergeRequestModel> state =
        m_providers.read(selectedMergeRequestProvider(m_mergeRequestId));
    // The error is tested first, so a state that carries an error shows it whether or not it has a
    // value too.
    if (state.hasError()) {
        m_body = mergeCentredText(QStringLiteral("Error: ") + errorText(state.error()), this);
        m_layout->addWidget(m_body, 1);
        m_body->show();
        return;
    }
    if (!state.hasValue()) {
        m_body = new CustomLoadingIndicator(this);
        m_layout->addWidget(m_body, 1);
        m_body->show();
        return;
    }
    // Good only until render() returns, as `state` is a local. The two ids that later header
    // redraws need are therefore copied into members.
    const MergeRequestModel &request = state.value();
    m_originalNoteId = request.originalNoteId.value_or(QString());
    m_forkedId = request.forkedNoteId;
    printLine(QStringLiteral("mergeRequest : ") + m_originalNoteId + QStringLiteral("//") +
              request.forkedNoteId + QStringLiteral("//") + request.previousVersionNoteId);

    m_body = new QWidget(this);
    auto *layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *header = new QWidget(m_body);
    m_header = new QGridLayout(header);
    // Equal stretch in the three columns shares out the spare width, which keeps the title in the
    // middle between publisher and requester.
    for (int column = 0; column < 3; ++column)
        m_header->setColumnStretch(column, 1);
    auto *middle = new QVBoxLayout;
    auto *title = new QLabel(request.title, header);
    title->setObjectName(QStringLiteral("mergeRequestTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-size:18px; font-weight:700;"));
    middle->addWidget(title, 0, Qt::AlignHCenter);
    // The badge shows the status handed to the constructor; it is not read from the request.
    middle->addWidget(new MergeStatusBadge(m_status, header), 0, Qt::AlignHCenter);
    m_header->addLayout(middle, 0, 1);
    layout->addWidget(header);
    // The watches start after m_header is set, because renderHeader() returns at once without it.
    // A request without an original note gets no note watch, and publisherBlock() leaves its place
    // empty.
    if (!m_originalNoteId.isEmpty())
        m_note = m_providers.watch(selectedNoteProvider(m_originalNoteId), [this] { renderHeader(); });
    m_fork = m_providers.watch(selectedForkProvider(m_forkedId), [this] { renderHeader(); });
    renderHeader();

    m_panes = new MergePanes(m_providers, request.previousVersionNoteId, request.forkedNoteId, std::nullopt,
                             m_images, m_body);
    // Comparing with the current note needs that note's id and is left out in history mode, where
    // the panes keep to the earlier version and the fork.
    if (!m_originalNoteId.isEmpty() && !m_isHistory)
        m_panes->compareWithCurrentNote(m_originalNoteId);
    layout->addWidget(m_panes, 1);

    if (!m_isHistory) {
        auto *actions = new QHBoxLayout;
        actions->addStretch(1);
        m_rejectButton = new QPushButton(QStringLiteral("거절"), m_body);
        m_rejectButton->setObjectName(QStringLiteral("rejectButton"));
        m_acceptButton = new QPushButton(QStringLiteral("승인"), m_body);
        m_acceptButton->setObjectName(QStringLiteral("acceptButton"));
        // Enter accepts the request, unless another push button has the focus.
        m_acceptButton->setDefault(true);
        actions->addWidget(m_rejectButton);
        actions->addWidget(m_acceptButton);
        layout->addLayout(actions);
        connect(m_rejectButton, &QPushButton::clicked, this, [this] {
            spawn(this, decide(Decision::Reject), QStringLiteral("Error rejecting merge request: "));
        });
        connect(m_acceptButton, &QPushButton::clicked, this, [this] {
            spawn(this, decide(Decision::Accept), QStringLiteral("Error accepting merge request: "));
        });
    }
    m_layout->addWidget(m_body, 1);
    m_body->show();
}

// Returns a widget in every case, an empty one if need be, because renderHeader() names, places
// and shows the result without a null test. The caller owns nothing: the header widget is the
// parent.
QWidget *MergeScreen::publisherBlock()
{
    QWidget *parent = m_header->parentWidget();
    // The original note is gone: there is no publisher to show, and nothing left to wait for.
    if (m_originalNoteId.isEmpty())
        return new QWidget(parent);
    const AsyncValue<NoteModel> note = m_providers.read(selectedNoteProvider(m_originalNoteId));
    // A failure is said as the requester's block says it; a spinner would wait for good.
    if (note.hasError()) {
        printWarning(QStringLiteral("Error loading publisher: ") + errorText(note.error()));
        return mergeCentredText(QStringLiteral("Error: ") + errorText(note.error()), parent);
    }
    if (!note.hasValue())
        return new CustomLoadingIndicator(parent);
    ProfileBlock::Options options;
    options.caption = QStringLiteral("Publisher");
    options.errorText = QStringLiteral("Error: ");
    options.avatarDiameter = 40;
    return new ProfileBlock(m_providers, note.value().creatorId, options, m_images, parent);
}

// Works from the fork's creator, as publisherBlock() does from the original note's. It has no
// branch for a missing id, since a request's fork id is not optional.
QWidget *MergeScreen::requesterBlock()
{
    QWidget *parent = m_header->parentWidget();
    const AsyncValue<NoteModel> fork = m_providers.read(selectedForkProvider(m_forkedId));
    if (fork.hasError())
        return mergeCentredText(QStringLiteral("Error: ") + errorText(fork.error()), parent);
    if (!fork.hasValue())
        return new CustomLoadingIndicator(parent);
    ProfileBlock::Options options;
    options.caption = QStringLiteral("Merge Requester");
    options.errorText = QStringLiteral("Error: ");
    options.avatarDiameter = 40;
    return new ProfileBlock(m_providers, fork.value().creatorId, options, m_images, parent);
}

// Rebuilds both blocks whichever of the two notes changed, then puts them in columns 0 and 2 on
// either side of the title, which stays untouched.
void MergeScreen::renderHeader()
{
    if (!m_header)
        return;
    removeLater(m_publisher);
    removeLater(m_requester);
    m_publisher = publisherBlock();
    m_publisher->setObjectName(QStringLiteral("publisherBlock"));
    m_requester = requesterBlock();
    m_header->addWidget(m_publisher, 0, 0);
    m_header->addWidget(m_requester, 0, 2);
    // A child made under a parent that is already visible starts hidden, so a redraw has to show
    // the new blocks.
    m_publisher->show();
    m_requester->show();
}

void MergeScreen::setBusy(bool busy)
{
    // Both pointers are null in history mode and while the request is loading or has failed.
    for (QPushButton *button : {m_rejectButton, m_acceptButton}) {
        if (button)
            button->setEnabled(!busy);
    }
}

QCoro::Task<void> MergeScreen::decide(Decision decision)
{
    const bool accepting = decision == Decision::Accept;
    // The dialog can be destroyed while the coroutine waits. This pointer then turns null, and no
    // member may be touched after that.
    const QPointer<MergeScreen> self(this);
    QPointer<MergeReviewViewModel> model = m_providers.notifier(mergeReviewProvider);
    setBusy(true);
    std::exception_ptr failure;
    try {
        if (accepting)
            co_await model->accept(m_mergeRequestId);
        else
            co_await model->reject(m_mergeRequestId);
    } catch (...) {
        // The exception is kept for later, because the notice needs the screen and the screen may
        // be gone. The warning uses only locals, so it is logged either way.
        failure = std::current_exception();
        printWarning((accepting ? QStringLiteral("Merge request accept failed: ")
                                : QStringLiteral("Merge request reject failed: ")) +
                     errorText(failure));
    }
    if (!self)
        co_return;
    setBusy(false);
    if (failure) {
        const QString what = accepting
                                 ? QStringLiteral("머지 요청을 승인하지 못했습니다. 다시 시도해 주세요.")
                                 : QStringLiteral("머지 요청을 거절하지 못했습니다. 다시 시도해 주세요.");
        showNotice(this, Notice::failure(failureShownText(what, failure)));
        co_return;
    }
    done(accepting ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace hl

#include "moc_merge_screen.cpp"
