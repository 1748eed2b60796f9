/*
 * Runs the editing of one space from opening to closing. The constructor builds the tabs and
 * footer and starts loading the members and the notes; a save then reads the form tab, hands it to
 * the session, tells the providers to refresh and closes the dialog, while a deletion leaves it
 * open. Saves, deletions and the member load share the counter m_loading, which locks the footer.
 * These tasks suspend and the dialog may be gone when they resume, so they check a QPointer to it
 * before touching any member again.
 */
#include "features/spaces/views/space_edit_dialog.h"

#include "backend/auth/user.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/notes/view_models/note_reads.h"
#include "features/spaces/view_models/space_edit_session.h"
#include "features/spaces/view_models/spaces_view_model.h"
#include "features/spaces/views/space_edit_content_tab.h"
#include "features/spaces/views/space_edit_info_tab.h"
#include "ui/await_dialog.h"
#include "ui/busy_button.h"
#include "ui/confirm_delete_dialog.h"
#include "ui/message_bar.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"
#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace hl {

namespace {

// The scroll area takes ownership of content, which is how the two tab pages, built without a
// parent, get one. The content follows the viewport's width, and with the horizontal bar off
// anything that cannot shrink that far is cut.
QScrollArea *scrolling(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

// Turns a stored member into the profile type the member picker works with. Fields not set here
// keep their defaults.
UserProfileModel profileOf(const SpaceMember &member)
{
    UserProfileModel profile;
    profile.id = member.userId;
    profile.userName = member.userName;
    profile.email = member.email;
    profile.hasAvatar = member.hasAvatar;
    profile.avatarUrl = member.avatarUrl;
    return profile;
}

} // namespace

// The session and the tabs are built from m_space, since the space parameter has already been
// moved from by then. m_space therefore has to stay declared before them in the class, as
// m_progress has to before m_status, which takes it as its parent.
SpaceEditDialog::SpaceEditDialog(ProviderContainer &providers, QWidget *parent, SpaceModel space)
    : QDialog(parent)
    , m_providers(providers)
    , m_space(std::move(space))
    , m_session(new SpaceEditSession(m_providers, m_space, this))
    , m_info(new SpaceEditInfoTab(m_providers, m_space))
    , m_content(new SpaceEditContentTab(m_providers, *m_session))
    , m_tabs(new QTabWidget(this))
    , m_progress(new QWidget(this))
    , m_status(new QLabel(m_progress))
    , m_cancel(new QPushButton(QStringLiteral("취소"), this))
    , m_save(new QPushButton(QStringLiteral("저장"), this))
    , m_saveBusy(new BusyButton(m_save, theme::onAccent))
{
    setObjectName(QStringLiteral("spaceEditDialog"));
    setWindowTitle(QStringLiteral("공간 편집"));
    // Sizes follow the parent's top-level window. Without a parent 1000 x 800 is assumed, which
    // gives a width of 650 and a maximum height of 720.
    const QSize window = parent ? parent->window()->size() : QSize(1000, 800);
    setFixedWidth(window.width() * 65 / 100);
    setMinimumHeight(400);
    // The maximum must not fall below the minimum: a window 420 high would give 378, so 400 is
    // used instead.
    setMaximumHeight(std::max(400, window.height() * 9 / 10));
    resize(width(), maximumHeight());

    m_status->setObjectName(QStringLiteral("editProcessingStatus"));
    m_status->setWordWrap(true);
    auto *bar = new QProgressBar(m_progress);
    // An empty range makes QProgressBar show a moving busy bar, as the share of work done is not
    // known here.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(6);
    auto *progress = new QVBoxLayout(m_progress);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->addWidget(m_status);
    progress->addWidget(bar);
    m_progress->setObjectName(QStringLiteral("editProgressPanel"));
    m_progress->hide();

    m_tabs->setObjectName(QStringLiteral("editTabs"));
    m_tabs->addTab(scrolling(m_info, m_tabs), QStringLiteral("공간 정보"));
    m_tabs->addTab(scrolling(m_content, m_tabs), QStringLiteral("콘텐츠 관리"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(_buildHeader());
    layout->addWidget(m_progress);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(_buildActionButtons());

    // The session's text goes straight to the label, but the user sees it only while
    // setProcessing() shows the panel.
    connect(m_session, &SpaceEditSession::statusChanged, m_status, &QLabel::setText);
    // The content tab only asks for a deletion; the dialog carries it out because it owns the
    // footer lock, the notices and the refresh.
    connect(m_content, &SpaceEditContentTab::deleteRequested, this, [this](const SpaceFileInfo &file) {
        spawn(this, deleteStoredFile(file), QStringLiteral("❌ 삭제 실패: "));
    });
    // QCoro tasks run at once up to their first suspension, so both loads start inside this
    // constructor. They must stay last: the member load calls setLoading(), which needs the footer
    // buttons.
    spawn(this, _loadAvailableNotes(), QStringLiteral("노트 목록 로드 오류: "));
    spawn(this, _loadExistingMembers(), QStringLiteral("기존 멤버 로드 오류: "));
}

SpaceEditDialog::~SpaceEditDialog() = default;

// The result is true only when _onSaveChanges() reached accept(). The dialog may be destroyed
// together with its parent during the wait; the QPointer is then null, the answer is false and
// there is nothing left to delete.
QCoro::Task<bool> SpaceEditDialog::edit(ProviderContainer &providers, QWidget *parent, SpaceModel space)
{
    QPointer<SpaceEditDialog> dialog = new SpaceEditDialog(providers, parent, std::move(space));
    co_await awaitDialog(dialog);
    const bool saved = dialog && dialog->result() == QDialog::Accepted;
    if (dialog)
        dialog->deleteLater();
    co_return saved;
}

QWidget *SpaceEditDialog::_buildHeader()
{
    auto *header = new QWidget(this);
    auto *title = new QLabel(QStringLiteral("공간 편집"), header);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    auto *close = new QPushButton(QStringLiteral("✕"), header);
    close->setObjectName(QStringLiteral("editCloseButton"));
    close->setFlat(true);
    // Push buttons in a QDialog are auto-default, so Enter in a text field could press one. The
    // footer buttons switch this off for the same reason.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(title, 1);
    row->addWidget(close);
    return header;
}

QWidget *SpaceEditDialog::_buildActionButtons()
{
    auto *footer = new QWidget(this);
    m_cancel->setObjectName(QStringLiteral("editCancelButton"));
    m_cancel->setFlat(true);
    m_cancel->setAutoDefault(false);
    m_save->setObjectName(QStringLiteral("editSaveButton"));
    m_save->setAutoDefault(false);
    m_save->setStyleSheet(
        theme::styleSheet(QStringLiteral("QPushButton { background: %1; color: %3; border-radius: 6px; "
                                         "padding: 6px 18px; } QPushButton:disabled { background: %2; }"),
                          {theme::blue, theme::grey, theme::onAccent}));
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(m_cancel);
    row->addWidget(m_save);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this,
            [this] { spawn(this, _onSaveChanges(), QStringLiteral("공간 저장 오류: ")); });
    return footer;
}

// Member loading, deletions and saves may overlap; the footer stays disabled until all have ended.
void SpaceEditDialog::setLoading(bool loading)
{
    // Each call with true needs exactly one with false. If a deletion starts while the members
    // still load, the count goes 1, 2, and the first to finish brings it back to 1, so the footer
    // stays locked until the second ends. The clamp keeps a surplus false from driving the count
    // below zero, where the next true would no longer lock.
    m_loading = std::max(0, m_loading + (loading ? 1 : -1));
    const bool busy = m_loading > 0;
    m_cancel->setEnabled(!busy);
    m_saveBusy->setBusy(busy);
    // Set after setBusy(), so this line has the last word on the button. Once the members failed
    // to load it stays disabled even at count zero, while cancel works again.
    m_save->setEnabled(!busy && !m_membersUnknown);
}

// Shows the progress panel and freezes the content queues as one step. Clearing the text at the
// end keeps the next save from opening with the last status of this one.
void SpaceEditDialog::setProcessing(bool processing)
{
    m_progress->setVisible(processing);
    m_content->setBusy(processing);
    if (!processing)
        m_status->clear();
}

const QString SpaceEditDialog::membersFailedLead =
    QStringLiteral("멤버 목록을 불러오지 못해 저장할 수 없습니다.");
const QString SpaceEditDialog::notesFailedLead = QStringLiteral("노트 목록을 불러오지 못했습니다.");

// Fills the member picker with the stored members. The load counts as work in setLoading(), so
// nothing can be saved before the list has arrived.
QCoro::Task<void> SpaceEditDialog::_loadExistingMembers()
{
    const QPointer<SpaceEditDialog> self(this);
    const QPointer<SpacesViewModel> spaces(m_providers.notifier(spacesProvider));
    setLoading(true);
    try {
        const QList<SpaceMember> members = co_await spaces->getSpaceMembers(m_space.id);
        // The dialog was destroyed during the wait, so neither the picker nor the counter may be
        // touched.
        if (!self)
            co_return;
        QList<UserProfileModel> chosen;
        // The owner is left out by role or by id, whichever matches, as the picker is for the
        // other members; it is given the owner's id to exclude as well.
        for (const SpaceMember &member : members) {
            if (member.role != u"owner" && member.userId != m_space.ownerId)
                chosen << profileOf(member);
        }
        m_info->setSelectedMembers(chosen);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // Logged before the check of self, so the failure reaches the console even when the dialog
        // is gone.
        printWarning(QStringLiteral("기존 멤버 로드 오류: ") + errorText(failure));
        if (self) {
            // Saving now would write an empty member list over the stored one.
            m_membersUnknown = true;
            showNotice(this,
                       Notice::failure(failureShownText(
                           membersFailedLead + QStringLiteral(" 창을 닫고 다시 열어 주세요."), failure)));
        }
    }
    // Runs after m_membersUnknown is set, because setLoading() reads that flag to decide whether
    // saving becomes possible.
    if (self)
        setLoading(false);
}

// Fetches the notes the user can add. It does not count as work, so a slow or failed load never
// blocks saving; after a failure, or with no user signed in, the content tab just gets no notes
// from here.
QCoro::Task<void> SpaceEditDialog::_loadAvailableNotes()
{
    const std::optional<backend::User> user = currentUser(m_providers);
    if (!user)
        co_return;
    const QPointer<SpaceEditDialog> self(this);
    try {
        const QList<NoteModel> available = co_await fetchAllAccessibleNotes(m_providers, user->id());
        if (self)
            m_content->setAvailableNotes(available);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        printWarning(QStringLiteral("노트 목록 로드 오류: ") + errorText(failure));
        if (self)
            showNotice(this, Notice::failure(failureShownText(
                                 notesFailedLead + QStringLiteral(" 창을 닫고 다시 열어 주세요."), failure)));
    }
}

// Saves form and queued content in one session call and closes the dialog only on success. After a
// failure the dialog stays open with its input, so the user can try again.
QCoro::Task<void> SpaceEditDialog::_onSaveChanges()
{
    const QPointer<SpaceEditDialog> self(this);
    const bool hasNewContent = m_session->hasPendingContent();
    setLoading(true);
    // The progress panel appears only when content is queued; a save of the form alone just locks
    // the footer.
    setProcessing(hasNewContent);
    // The widgets are read here, before the first suspension, so the save works on one consistent
    // state of the form.
    const SpaceEditSession::Form form{.title = m_info->title(),
                                      .description = m_info->description(),
                                      .visibility = m_info->visibility(),
                                      .category = m_info->category(),
                                      .memberIds = m_info->memberIds()};
    bool saved = false;
    QList<SpaceEditSession::ItemFailure> failures;
    try {
        // Items that could not be processed come back as a list and do not throw, so saved can be
        // true with failures present. An exception means that the save as a whole failed.
        failures = co_await m_session->save(form);
        saved = true;
    } catch (...) {
        // The backend's own words go to the console; the user reads the product's.
        printWarning(QStringLiteral("공간 업데이트 오류: ") + errorText(std::current_exception()));
        if (self)
            showNotice(this, Notice::failure(QStringLiteral(
                                 "업데이트 실패: 변경 내용을 저장하지 못했습니다. 다시 시도해 주세요.")));
    }
    if (!self)
        co_return;
    setLoading(false);
    setProcessing(false);
    if (saved) {
        // Done before accept(), so the caller waiting in edit() resumes after the refresh was
        // requested.
        m_providers.invalidate(spacesStreamProvider);
        m_providers.invalidate(spaceFileInfosProvider(m_space.id));
        m_providers.invalidate(spaceDetailStreamProvider(m_space.id));
        printLine(QStringLiteral("🔄 Provider invalidate 완료"));
        if (failures.isEmpty()) {
            // This dialog closes a few lines below, so the notice goes to the parent, where it can
            // outlive it.
            showNotice(parentWidget() ? parentWidget() : this,
                       Notice::success(QStringLiteral("공간이 성공적으로 업데이트되었습니다.")));
        } else {
            // Two failures read as "2개" in the lead, followed by "a.pdf: reason, b.pdf: reason".
            QStringList lines;
            for (const SpaceEditSession::ItemFailure &failure : std::as_const(failures))
                lines << failure.name + QStringLiteral(": ") + failure.reason;
            showNotice(
                parentWidget() ? parentWidget() : this,
                Notice::warning(QStringLiteral("공간은 저장되었지만 %1개 항목을 처리하지 못했습니다 — ")
                                    .arg(failures.size()) +
                                lines.join(QStringLiteral(", "))));
        }
        // Emitted while the dialog is still open; the failure path emits it at the end of the
        // method instead.
        Q_EMIT workFinished();
        accept();
        co_return;
    }
    Q_EMIT workFinished();
}

// The file is taken by value because the coroutine goes on after the signal that passed the
// reference has returned.
QCoro::Task<void> SpaceEditDialog::deleteStoredFile(SpaceFileInfo file)
{
    const bool isVideo = file.isYouTube();
    const bool isNote = file.fileExt == u"note";
    // The video test comes first. Otherwise the extension "note" gives "노트 삭제" and anything else
    // "파일 삭제".
    const QString title =
        isVideo ? QStringLiteral("YouTube 영상 삭제")
                : (isNote ? QStringLiteral("노트") : QStringLiteral("파일")) + QStringLiteral(" 삭제");
    const QString closing =
        isVideo ? QStringLiteral(" 영상을 삭제하시겠습니까?") : QStringLiteral(" 항목을 삭제하시겠습니까?");
    const QPointer<SpaceEditDialog> self(this);
    const bool confirmed = co_await ConfirmDeleteDialog::ask(
        this, title, QStringLiteral("정말로 \"%1\"").arg(file.fileName) + closing);
    // Declining ends here, before the footer is locked, so there is no setLoading(false) to match
    // and no workFinished.
    if (!self || !confirmed)
        co_return;
    setLoading(true);
    try {
        const SpaceEditSession::Deletion deletion = co_await m_session->deleteFile(file);
        if (!self)
            co_return;
        const QString done = QStringLiteral("\"%1\"이(가) 삭제되었습니다.").arg(file.fileName);
        // storageLeft holds the reason why the stored data could not be cleaned up. The entry
        // itself is deleted all the same, so this is a warning and the list is refreshed below.
        if (deletion.storageLeft)
            showNotice(this, Notice::warning(done + QStringLiteral(" (저장소 파일 정리 실패: ") +
                                             *deletion.storageLeft + u')'));
        else
            showNotice(this, Notice::success(done));
        m_providers.invalidate(spaceFileInfosProvider(m_space.id));
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        printWarning(QStringLiteral("❌ 삭제 실패: ") + errorText(failure));
        if (self)
            showNotice(this,
                       Notice::failure(failureShownText(
                           QStringLiteral("삭제 실패: \"%1\"을(를) 삭제하지 못했습니다. 다시 시도해 주세요.")
                               .arg(file.fileName),
                           failure)));
    }
    // Success and failure meet here to give back the setLoading(true) from above.
    if (!self)
        co_return;
    setLoading(false);
    Q_EMIT workFinished();
}

} // namespace hl

#include "moc_space_edit_dialog.cpp"
