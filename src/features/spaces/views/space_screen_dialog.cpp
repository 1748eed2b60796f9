/*
 * Runs the space picker: a header with search and selection count above one SpaceTabView per
 * category. The space list comes from a watched stream, and renderCurrentTab() filters it by tab,
 * search text and signed-in user before handing it to the visible tab. Tabs report clicks as
 * signals; selection changes go through setSelected(), which edits the shared id list and then
 * updates the tabs and the header. Deletion and the asynchronous pickSpaces() are coroutines, so
 * both check after waiting that the dialog still exists.
 */
#include "features/spaces/views/space_screen_dialog.h"

#include "backend/auth/user.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/spaces/view_models/space_picker_filters.h"
#include "features/spaces/view_models/space_selection.h"
#include "features/spaces/view_models/spaces_view_model.h"
#include "features/spaces/views/space_card_screen.h"
#include "features/spaces/views/space_dialog.h"
#include "features/spaces/views/space_file_dialog.h"
#include "features/spaces/views/space_tab_view.h"
#include "features/spaces/views/text_icon.h"
#include "ui/await_dialog.h"
#include "ui/confirm_delete_dialog.h"
#include "ui/message_bar.h"

#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace hl {

namespace {

// Position of the user's own spaces in spaceTabs(); the other positions are treated as shared
// categories.
constexpr int ownTab = 0;

// Gives an empty string when nobody is signed in or the sign-in state has no value yet.
QString signedInUserId(ProviderContainer &providers)
{
    const AsyncValue<std::optional<backend::User>> auth = providers.read(authStateProvider);
    return auth.hasValue() && auth.value() ? auth.value()->id() : QString();
}

// 80% of the width and 90% of the height, so a 1000 x 800 window gives 800 x 720. Without a parent
// the primary screen's available area is the base.
QSize pickerSize(const QWidget *parent)
{
    const QSize area = parent ? parent->window()->size() : QGuiApplication::primaryScreen()->availableSize();
    return {area.width() * 8 / 10, area.height() * 9 / 10};
}

} // namespace

SpaceScreenDialog::SpaceScreenDialog(ProviderContainer &providers, QWidget *parent,
                                     SpacePickerActions actions)
    : QDialog(parent)
    , m_providers(providers)
    , m_actions(std::move(actions))
    , m_selected(m_providers.read(selectedSpaceIdsProvider))
    , m_search(new QLineEdit(this))
    , m_count(new QLabel(this))
    , m_use(new QPushButton(QStringLiteral("사용하기"), this))
    , m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("spaceScreenDialog"));
    // Filled in before any creation dialog can open, so openCreation() can pass the step on
    // without testing it.
    if (!m_actions.contentStep)
        m_actions.contentStep = SpaceFileDialog::contentStep(m_providers);
    setWindowTitle(QStringLiteral("Spaces"));
    resize(pickerSize(parent));
    // A new choice every time the picker opens; whoever kept the last one sees it emptied.
    m_selected->clear();

    // The views are appended in tab order, which lets a tab index serve as an index into both
    // m_tabViews and spaceTabs().
    for (int index = 0; index < spaceTabs().size(); ++index) {
        auto *view = index == ownTab
                         ? new SpaceTabView(m_providers, true, QString(), m_tabs)
                         : new SpaceTabView(m_providers, false,
                                            QStringLiteral("이 카테고리에 공유된 공간이 없습니다."), m_tabs);
        m_tabViews.append(view);
        m_tabs->addTab(view, spaceTabs().at(index));
        connect(view, &SpaceTabView::createRequested, this, &SpaceScreenDialog::openCreation);
        // A tap carries only the id, so the new state is worked out here from the shared list. A
        // tick already carries the wanted state and goes straight to setSelected().
        connect(view, &SpaceTabView::cardTapped, this,
                [this](const QString &id) { setSelected(id, !m_selected->contains(id)); });
        connect(view, &SpaceTabView::cardChecked, this, &SpaceScreenDialog::setSelected);
        connect(view, &SpaceTabView::deleteRequested, this, [this](const QString &id) {
            spawn(this, deleteSpace(id), QStringLiteral("공간 삭제 실패: "));
        });
        connect(view, &SpaceTabView::detailsRequested, this, &SpaceScreenDialog::openDetails);
    }
    m_tabs->setUsesScrollButtons(true);
    // Connected after the tabs are added: adding the first one changes the current index, and the
    // handler would otherwise run in the middle of construction.
    connect(m_tabs, &QTabWidget::currentChanged, this, &SpaceScreenDialog::renderCurrentTab);

    auto *column = new QVBoxLayout(this);
    column->addWidget(_buildHeader());
    column->addWidget(m_tabs, 1);

    m_debounceTimer.setSingleShot(true);
    m_debounceTimer.setInterval(searchDelay);
    // The typed text takes effect here, not in the text handler, so a redraw for another reason
    // during the wait still uses the previous query.
    connect(&m_debounceTimer, &QTimer::timeout, this, [this] {
        m_searchQuery = m_pendingQuery;
        renderCurrentTab();
    });

    // A list that failed before is asked for again rather than shown failed.
    if (m_providers.read(spacesStreamProvider).hasError())
        m_providers.invalidate(spacesStreamProvider);
    // The handler redraws the visible tab only. A hidden tab catches up through currentChanged
    // when it is chosen.
    m_spaces = m_providers.watch(spacesStreamProvider, [this] { renderCurrentTab(); });
    renderHeader();
    renderCurrentTab();
}

SpaceScreenDialog::~SpaceScreenDialog() = default;

SpaceTabView *SpaceScreenDialog::tabView(int index) const
{
    // value() gives null for an index out of range, where at() would assert.
    return m_tabViews.value(index);
}

QWidget *SpaceScreenDialog::_buildHeader()
{
    auto *header = new QWidget(this);
    auto *icon = new QLabel(QStringLiteral("📚"), header);
    auto *title = new QLabel(QStringLiteral("Spaces"), header);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    m_search->setObjectName(QStringLiteral("spaceSearch"));
    m_search->setPlaceholderText(QStringLiteral("공간 검색"));
    m_search->setFixedHeight(36);
    m_search->addAction(textIcon(QStringLiteral("🔍")), QLineEdit::LeadingPosition);
    m_count->setObjectName(QStringLiteral("spaceSelectionCount"));
    m_use->setObjectName(QStringLiteral("spaceUseButton"));
    m_use->setAutoDefault(false);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(icon);
    row->addWidget(title);
    row->addSpacing(12);
    row->addWidget(m_search, 1);
    row->addWidget(m_count);
    row->addWidget(m_use);
    connect(m_search, &QLineEdit::textChanged, this, &SpaceScreenDialog::_onSearchChanged);
    connect(m_use, &QPushButton::clicked, this, &QDialog::accept);
    return header;
}

void SpaceScreenDialog::_onSearchChanged(const QString &text)
{
    m_pendingQuery = text;
    // start() on a running timer restarts it. With keystrokes at 0, 200 and 350 ms it fires once,
    // at 650 ms, with the last text.
    m_debounceTimer.start();
}

void SpaceScreenDialog::renderHeader()
{
    // With nothing chosen the use button is hidden, so it cannot accept an empty choice.
    const bool chosen = !m_selected->isEmpty();
    m_count->setVisible(chosen);
    m_use->setVisible(chosen);
    m_count->setText(QString::number(m_selected->size()) + QStringLiteral("개 선택됨"));
}

void SpaceScreenDialog::renderCurrentTab()
{
    const int index = m_tabs->currentIndex();
    // Null when there is no current tab (index -1), in which case there is nothing to draw.
    SpaceTabView *view = m_tabViews.value(index);
    if (!view)
        return;
    const AsyncValue<QList<SpaceModel>> spaces = m_providers.read(spacesStreamProvider);
    // Tested before loading, so a failed state shows its message even if it also carries a value
    // or is loading.
    if (spaces.hasError()) {
        // The backend's own words stay in the log.
        printWarning(QStringLiteral("공간 로드 오류: ") + spaces.errorText());
        view->showError(
            (index == ownTab ? QStringLiteral("공간 로드 오류: ") : QStringLiteral("공유 공간 로드 오류: ")) +
            QStringLiteral("공간 목록을 불러오지 못했습니다. 잠시 후 다시 열어주세요."));
        return;
    }
    // A list that is being reloaded shows the spinner too, even though an older value may exist.
    if (!spaces.hasValue() || spaces.isLoading()) {
        view->showLoading();
        return;
    }
    const QString userId = signedInUserId(m_providers);
    // The tab's own label serves as the category for the shared spaces. The user id is read on
    // each drawing, since a change of sign-in is not watched here.
    const QList<SpaceModel> shown =
        index == ownTab ? ownSpaces(spaces.value(), m_searchQuery, userId)
                        : sharedSpaces(spaces.value(), m_searchQuery, userId, spaceTabs().at(index));
    view->showSpaces(shown, *m_selected, userId);
}

void SpaceScreenDialog::setSelected(const QString &spaceId, bool selected)
{
    // Safe to repeat: an id already chosen is not added twice and keeps its place, and removing
    // one that is absent does nothing.
    if (selected && !m_selected->contains(spaceId))
        m_selected->append(spaceId);
    else if (!selected)
        m_selected->removeAll(spaceId);
    // Every tab keeps its own copy of the selection, so the hidden ones are told as well as the
    // visible one.
    for (SpaceTabView *view : std::as_const(m_tabViews))
        view->showSelected(spaceId, selected);
    renderHeader();
}

void SpaceScreenDialog::openDetails(const QString &spaceId)
{
    // Over the picker, which goes on without waiting for it.
    auto *details = new SpaceCardScreen(m_providers, this, spaceId);
    // The dialog frees itself on closing; no pointer to it is kept here.
    details->setAttribute(Qt::WA_DeleteOnClose);
    details->open();
}

void SpaceScreenDialog::openCreation()
{
    auto *dialog = new SpaceDialog(m_providers, this, m_actions.contentStep);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// The id is taken by value because the coroutine outlives the signal whose argument it was.
QCoro::Task<void> SpaceScreenDialog::deleteSpace(QString spaceId)
{
    // The picker may be closed and destroyed during either wait. The guard is tested after each
    // one before any member is touched.
    const QPointer<SpaceScreenDialog> self(this);
    const bool confirmed = co_await ConfirmDeleteDialog::ask(
        this, QStringLiteral("공간 삭제"), QStringLiteral("이 공간을 정말 삭제하시겠습니까?"));
    if (!self || !confirmed)
        co_return;
    try {
        co_await m_providers.notifier(spacesProvider)->deleteSpace(spaceId);
        // A space that is gone cannot be used: it leaves the choice with its card.
        if (self)
            setSelected(spaceId, false);
    } catch (...) {
        // Captured once so the log and the notice describe the same failure. The log line is
        // written even if the picker has gone; the notice needs a living picker to appear on.
        const std::exception_ptr failure = std::current_exception();
        printWarning(QStringLiteral("공간 삭제 실패: ") + errorText(failure));
        if (self)
            showNotice(self, Notice::failure(failureShownText(
                                 QStringLiteral("공간을 삭제하지 못했습니다. 잠시 후 다시 시도해주세요."),
                                 failure)));
    }
}

QCoro::Task<std::optional<QStringList>> pickSpaces(ProviderContainer &providers, QPointer<QWidget> owner)
{
    // The owner may already be gone when the coroutine starts; the picker would then have no
    // window to belong to.
    if (!owner)
        co_return std::nullopt;
    auto *picker = new SpaceScreenDialog(providers, owner);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // The picker deletes itself on closing, so the raw pointer must not be used after the wait.
    const QPointer<SpaceScreenDialog> guard(picker);
    // Named: g++ 12 loses the result of a co_await inside a || chain.
    const int result = co_await awaitDialog(picker);
    if (result != QDialog::Accepted || !guard)
        co_return std::nullopt;
    // Copied out, because the list behind the pointer is shared and is cleared the next time a
    // picker opens.
    co_return QStringList(*guard->selectedSpaceIds());
}

} // namespace hl

#include "moc_space_screen_dialog.cpp"
