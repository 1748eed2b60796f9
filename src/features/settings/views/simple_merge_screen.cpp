/*
 * Shows one merge request in a dialog whose title bar stays while the body below it is replaced.
 * The constructor builds the bar, watches the request's provider and renders once; each later
 * notification renders again. render reads the current state and builds a message, a spinner or
 * the note panes from it. The delete button starts onDelete, a coroutine that asks, calls the view
 * model and reports the outcome as a notice. One image store, made with the dialog, is shared by
 * every set of panes.
 */
#include "features/settings/views/simple_merge_screen.h"

#include "base/error/error_text.h"
#include "base/state/provider_container.h"
#include "features/notes/view_models/merge_review_view_model.h"
#include "features/notes/view_models/note_view_model.h"
#include "features/notes/views/merge_panes.h"
#include "features/notes/views/merge_status_badge.h"
#include "ui/confirm_delete_dialog.h"
#include "ui/custom_loading_indicator.h"
#include "ui/message_bar.h"
#include "ui/remove_later.h"
#include "ui/richtext/image_store.h"
#include "ui/spawn_shown.h"
#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace hl {

SimpleMergeScreen::SimpleMergeScreen(ProviderContainer &providers, QString mergeRequestId, QString status,
                                     QWidget *parent)
    : QDialog(parent)
    , m_providers(providers)
    , m_mergeRequestId(std::move(mergeRequestId))
    , m_status(std::move(status))
    , m_images(std::make_shared<richtext::ImageStore>())
{
    setObjectName(QStringLiteral("simpleMergeScreen"));
    setWindowTitle(QStringLiteral("머지 요청 상세"));
    resize(1100, 720);
    m_layout = new QVBoxLayout(this);
    auto *titleBar = new QHBoxLayout;
    auto *heading = new QLabel(QStringLiteral("머지 요청 상세"), this);
    heading->setObjectName(QStringLiteral("screenTitle"));
    heading->setStyleSheet(QStringLiteral("font-size:20px; font-weight:700;"));
    titleBar->addWidget(heading);
    titleBar->addWidget(new MergeStatusBadge(m_status, this));
    titleBar->addStretch(1);
    m_delete = new QPushButton(QStringLiteral("삭제하기"), this);
    m_delete->setObjectName(QStringLiteral("deleteRequestButton"));
    m_delete->setFlat(true);
    titleBar->addWidget(m_delete);
    m_layout->addLayout(titleBar);
    connect(m_delete, &QPushButton::clicked, this,
            [this] { spawn(this, onDelete(), QStringLiteral("Error deleting merge request: ")); });

    // The layout must exist by now, because render adds the body to it. The direct call that
    // follows gives the dialog a body without waiting for a change.
    m_request = m_providers.watch(selectedMergeRequestProvider(m_mergeRequestId), [this] { render(); });
    render();
}

SimpleMergeScreen::~SimpleMergeScreen() = default;

void SimpleMergeScreen::render()
{
    removeLater(m_body);
    // The panes are children of the body being removed, so the pointer is cleared at once; in the
    // error and loading states panes() then returns null instead of a widget on its way out.
    m_panes = nullptr;
    const AsyncValue<MergeRequestModel> state =
        m_providers.read(selectedMergeRequestProvider(m_mergeRequestId));
    // The error is tested before the value, so the message wins over any content the state may
    // also hold.
    if (state.hasError()) {
        auto *missing = new QLabel(QStringLiteral("Merge Request가 존재하지 않습니다."), this);
        missing->setObjectName(QStringLiteral("screenMessage"));
        missing->setAlignment(Qt::AlignCenter);
        m_body = missing;
    } else if (!state.hasValue()) {
        m_body = new CustomLoadingIndicator(this);
    } else {
        const MergeRequestModel &request = state.value();
        m_body = new QWidget(this);
        auto *layout = new QVBoxLayout(m_body);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *header = new QHBoxLayout;
        auto *title = new QLabel(request.title, m_body);
        title->setObjectName(QStringLiteral("mergeRequestTitle"));
        // Plain text shows a title such as "<b>x</b>" literally; by default QLabel would interpret
        // it as markup.
        title->setTextFormat(Qt::PlainText);
        title->setStyleSheet(QStringLiteral("font-size:18px; font-weight:700;"));
        header->addWidget(title);
        auto *description = new QLabel(request.description, m_body);
        description->setObjectName(QStringLiteral("mergeRequestDescription"));
        description->setTextFormat(Qt::PlainText);
        description->setWordWrap(true);
        description->setStyleSheet(theme::styleSheet(QStringLiteral("color:%1;"), {theme::secondaryText}));
        header->addWidget(description, 1);
        layout->addLayout(header);
        m_panes = new MergePanes(m_providers, request.previousVersionNoteId, request.forkedNoteId,
                                 QStringLiteral("노트가 존재하지 않습니다."), m_images, m_body);
        layout->addWidget(m_panes, 1);
    }
    m_layout->addWidget(m_body, 1);
    // Creating a child of a parent that is already visible does not show it, which is the case for
    // each body built after the dialog has opened.
    m_body->show();
}

QCoro::Task<void> SimpleMergeScreen::onDelete()
{
    // The dialog can be destroyed while the coroutine is suspended. After each co_await this
    // pointer is tested before any member is touched.
    const QPointer<SimpleMergeScreen> self(this);
    const bool confirmed = co_await ConfirmDeleteDialog::ask(
        this, QStringLiteral("머지 요청 삭제"),
        QStringLiteral(
            "이 머지 요청과 관련된 포크를 삭제하시겠습니까?\n삭제된 데이터는 복구할 수 없습니다."));
    if (!self || !confirmed)
        co_return;
    QPointer<MergeReviewViewModel> model = m_providers.notifier(mergeReviewProvider);
    // Blocks a second press while the deletion is under way; the button is enabled again on
    // success and failure alike.
    m_delete->setEnabled(false);
    std::exception_ptr failure;
    try {
        co_await model->deleteRequest(m_mergeRequestId);
    } catch (...) {
        // The failure is logged here even if the dialog has gone, and kept so that the notice is
        // shown only after the dialog is known to exist.
        failure = std::current_exception();
        printWarning(QStringLiteral("Merge request deletion failed: ") + errorText(failure));
    }
    if (!self)
        co_return;
    m_delete->setEnabled(true);
    if (failure) {
        showNotice(this,
                   Notice::failure(failureShownText(
                       QStringLiteral("머지 요청을 삭제하지 못했습니다. 다시 시도해 주세요."), failure)));
        co_return;
    }
    // The dialog is not closed here; what the body shows next depends on the watched provider.
    showNotice(this, Notice::success(QStringLiteral("머지 요청이 성공적으로 삭제되었습니다.")));
}

} // namespace hl

#include "moc_simple_merge_screen.cpp"
