/*
 * Shows the chat rooms in a saved and a recent group and starts the actions on them. The rooms
 * come from the watched provider and the multi-select state from the shared view model; render()
 * turns both into rows, and followSelection() calls it only when the mode or the ticked ids
 * changed. Clicks become coroutines handed to spawn together with the texts for a failure. Rename
 * and delete receive a row number and work with the room's id from then on. Where a coroutine
 * needs the sidebar again after a deletion, it checks a QPointer first, as the widget may be gone
 * by then.
 */
#include "features/chat/views/chat_sidebar.h"

#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/ai/view_models/llm_chat_room_view_model.h"
#include "features/ai/views/chat_icon.h"
#include "features/chat/view_models/command_view_model.h"
#include "features/chat/views/chat_room_delegate.h"
#include "features/chat/views/chat_room_list_model.h"
#include "features/chat/views/rename_room_dialog.h"
#include "ui/confirm_delete_dialog.h"
#include "ui/custom_loading_indicator.h"
#include "ui/message_bar.h"
#include "ui/row_view.h"
#include "ui/spawn_shown.h"
#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace hl {

namespace {

QPushButton *entryButton(const QIcon &icon, const QString &text, const QColor &colour, QWidget *parent)
{
    auto *button = new QPushButton(icon, text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(16, 16));
    button->setStyleSheet(theme::styleSheet(
        QStringLiteral("QPushButton { color: %1; text-align: left; padding: 8px 12px; border: none; }"
                       "QPushButton:hover { background: %2; }"),
        {colour, theme::rowHoverOnDark}));
    return button;
}

QLabel *statusLine(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    label->setStyleSheet(
        theme::styleSheet(QStringLiteral("color: %1; padding: 4px 12px;"), {theme::secondaryTextOnDark}));
    return label;
}

// Uniform sizes let the view measure one row and use that size for the rest, so the delegate has
// to give every row the same height. The delegate belongs to the view, while the model keeps the
// parent it was made with.
RowView *roomListView(ChatRoomListModel *model, QWidget *parent)
{
    auto *view = new RowView(parent);
    view->setItemDelegate(new ChatRoomDelegate(view));
    view->setModel(model);
    view->setUniformItemSizes(true);
    return view;
}

// Hides each part that is not the given one, so the shown widget must itself be in the list or the
// whole group disappears.
void showOnlyPart(QWidget *shown, const QList<QWidget *> &parts)
{
    for (QWidget *part : parts)
        part->setVisible(part == shown);
}

} // namespace

// Members are initialised in the order the class declares them. The two list containers therefore
// have to stay declared ahead of the indicator, status line and view that take them as parent, and
// each model ahead of the view that receives it.
ChatSidebar::ChatSidebar(ProviderContainer &providers, std::shared_ptr<CommandViewModel> page,
                         QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_page(std::move(page))
    , m_newChat(entryButton(chatIcon(ChatIcon::Chat, theme::linkOnDark), QStringLiteral("Start New Chat"),
                            theme::linkOnDark, this))
    , m_spaces(entryButton(chatIcon(ChatIcon::Spaces, theme::textOnDark), QStringLiteral("Spaces"),
                           theme::textOnDark, this))
    , m_savedToggle(new QToolButton(this))
    , m_savedList(new QWidget(this))
    , m_savedLoading(new CustomLoadingIndicator(m_savedList))
    , m_savedStatus(statusLine(m_savedList))
    , m_savedRooms(new ChatRoomListModel(this))
    , m_savedView(roomListView(m_savedRooms, m_savedList))
    , m_multiSelect(new QWidget(this))
    , m_recentList(new QWidget(this))
    , m_recentLoading(new CustomLoadingIndicator(m_recentList))
    , m_recentStatus(statusLine(m_recentList))
    , m_recentRooms(new ChatRoomListModel(this))
    , m_recentView(roomListView(m_recentRooms, m_recentList))
{
    setObjectName(QStringLiteral("chatSidebar"));
    // A QWidget subclass does not paint its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(theme::styleSheet(QStringLiteral("#chatSidebar { background: %1; }"),
                                    {theme::chatSidebarBackground}));

    m_savedToggle->setText(QStringLiteral("Saved"));
    m_savedToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_savedToggle->setArrowType(Qt::RightArrow);
    m_savedToggle->setAutoRaise(true);
    m_savedToggle->setStyleSheet(
        theme::styleSheet(QStringLiteral("QToolButton { color: %1; font-weight: 600; padding: 6px 8px; }"),
                          {theme::textOnDark}));
    auto *savedColumn = new QVBoxLayout(m_savedList);
    savedColumn->setContentsMargins(0, 0, 0, 0);
    savedColumn->setSpacing(0);
    savedColumn->addWidget(m_savedLoading);
    savedColumn->addWidget(m_savedStatus);
    savedColumn->addWidget(m_savedView);
    m_savedView->setFitsRows(true);
    // Hidden at the start to agree with m_savedExpanded, which begins false, and with the right
    // arrow set above. The three change together in the handler below.
    m_savedList->setVisible(false);
    connect(m_savedToggle, &QToolButton::clicked, this, [this] {
        m_savedExpanded = !m_savedExpanded;
        m_savedToggle->setArrowType(m_savedExpanded ? Qt::DownArrow : Qt::RightArrow);
        m_savedList->setVisible(m_savedExpanded);
    });

    auto *recentsHeader = new QHBoxLayout;
    recentsHeader->setContentsMargins(12, 0, 6, 0);
    auto *recentsLabel = new QLabel(QStringLiteral("Recents"), this);
    recentsLabel->setStyleSheet(
        theme::styleSheet(QStringLiteral("color: %1; font-weight: 600;"), {theme::textOnDark}));
    recentsHeader->addWidget(recentsLabel);
    recentsHeader->addStretch(1);
    auto *multiLayout = new QHBoxLayout(m_multiSelect);
    multiLayout->setContentsMargins(0, 0, 0, 0);
    recentsHeader->addWidget(m_multiSelect);

    auto *recentColumn = new QVBoxLayout(m_recentList);
    recentColumn->setContentsMargins(0, 0, 0, 0);
    recentColumn->setSpacing(0);
    // Only the view gets a stretch factor, so it takes the remaining height, while the indicator
    // and the status line stay at the top of the column.
    recentColumn->addWidget(m_recentLoading, 0, Qt::AlignTop);
    recentColumn->addWidget(m_recentStatus, 0, Qt::AlignTop);
    recentColumn->addWidget(m_recentView, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 20, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_newChat);
    layout->addWidget(m_spaces);
    layout->addWidget(m_savedToggle);
    layout->addWidget(m_savedList);
    layout->addSpacing(20);
    layout->addLayout(recentsHeader);
    layout->addWidget(m_recentList, 1);

    connect(m_newChat, &QPushButton::clicked, this, [this] {
        spawn(this, m_page->startNewChat(), QStringLiteral("Error starting a new chat: "),
              QStringLiteral("새 대화를 시작하지 못했습니다. 잠시 후 다시 시도해 주세요."));
    });
    connect(m_spaces, &QPushButton::clicked, this, [this] {
        spawn(this, m_page->_showSpaceDialog(), QStringLiteral("Error choosing spaces: "),
              QStringLiteral("공간을 고르지 못했습니다. 다시 시도해 주세요."));
    });
    // A saved room opens on a click on any of its parts, also in multi-select mode, since saved
    // rooms take no part in picking.
    connect(m_savedView, &RowView::partClicked, this, [this](const QModelIndex &index) {
        spawn(this, m_page->_onChatRoomSelected(index.data(ChatRoomListModel::IdRole).toString()),
              QStringLiteral("Error opening chat room: "),
              QStringLiteral("대화를 불러오지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
    });
    // Clicks on the options button are left out here, because the press has already opened the
    // menu and the room must not open as well.
    connect(m_recentView, &RowView::partClicked, this, [this](const QModelIndex &index, int part) {
        if (part == RowDelegate::wholeRow)
            onRoomClicked(index);
    });
    // The menu opens on the press, as a button's would.
    connect(m_recentView, &RowView::partPressed, this, [this](const QModelIndex &index, int part) {
        if (part == ChatRoomDelegate::optionsButton)
            _showChatRoomOptionsMenu(index.row(), m_recentView->visualRect(index));
    });
    // followSelection compares before it draws, so a change in the view model that leaves the mode
    // and the ticks alone builds no new rows.
    connect(m_page.get(), &CommandViewModel::changed, this, &ChatSidebar::followSelection);
    // The watch reports later changes; the call to render() after it fills the groups with what
    // the provider holds now.
    m_rooms = m_providers.watch(llmChatRoomProvider, [this] { render(); });
    render();
}

// Reads the provider anew at each call and keeps its order. While there is no value yet, or only
// an error, the result is an empty list.
QList<LlmChatModel> ChatSidebar::savedRooms() const
{
    QList<LlmChatModel> saved;
    for (const LlmChatModel &room :
         m_providers.read(llmChatRoomProvider).valueOrNull().value_or(QList<LlmChatModel>()))
        if (room.isSave)
            saved.append(room);
    return saved;
}

// Uses the same test and the same order as render(), so a position in this list is also the row
// number in the recent view. recentRoomAt relies on that; a sort or filter added in one place has
// to be added in the other.
QList<LlmChatModel> ChatSidebar::recentRooms() const
{
    QList<LlmChatModel> recent;
    for (const LlmChatModel &room :
         m_providers.read(llmChatRoomProvider).valueOrNull().value_or(QList<LlmChatModel>()))
        if (!room.isSave)
            recent.append(room);
    return recent;
}

// Turns a row of the recent view into its room. It refuses during a reload even if older rooms are
// still held, because the row numbers may be about to change. With three recent rooms, rows 0 to 2
// are accepted, while -1 and 3 log a warning and give nothing, and the callers then stop.
std::optional<LlmChatModel> ChatSidebar::recentRoomAt(int index) const
{
    const AsyncValue<QList<LlmChatModel>> state = m_providers.read(llmChatRoomProvider);
    const QList<LlmChatModel> recent = recentRooms();
    if (!state.hasValue() || state.isLoading() || index < 0 || index >= recent.size()) {
        printWarning(QStringLiteral("Error: Chat rooms not loaded or invalid index"));
        return std::nullopt;
    }
    return recent.at(index);
}

// Rooms already loaded win over the other states: the indicator and the error text appear only
// when there is no value at all. A reload or a failed refresh thus leaves the known rooms on
// screen instead of blanking the sidebar.
void ChatSidebar::render()
{
    const AsyncValue<QList<LlmChatModel>> state = m_providers.read(llmChatRoomProvider);
    const QList<QWidget *> savedParts{m_savedLoading, m_savedStatus, m_savedView};
    const QList<QWidget *> recentParts{m_recentLoading, m_recentStatus, m_recentView};
    if (state.isLoading() && !state.hasValue()) {
        showOnlyPart(m_savedLoading, savedParts);
        showOnlyPart(m_recentLoading, recentParts);
    } else if (state.hasError() && !state.hasValue()) {
        const QString error = QStringLiteral("Error: ") + state.errorText();
        m_savedStatus->setText(error);
        m_recentStatus->setText(error);
        showOnlyPart(m_savedStatus, savedParts);
        showOnlyPart(m_recentStatus, recentParts);
    } else {
        const bool selecting = m_page->isMultiSelectMode();
        const QSet<QString> &ticked = m_page->selectedChatRoomIds();
        const QList<LlmChatModel> rooms = state.valueOrNull().value_or(QList<LlmChatModel>());
        QList<ChatRoomRow> savedRows;
        QList<ChatRoomRow> recentRows;
        // The number of all rooms is the upper limit, reached when none of them is saved.
        recentRows.reserve(rooms.size());
        for (const LlmChatModel &room : rooms) {
            // Saved rooms keep their kind in multi-select mode and so never show a check box. A
            // room without an id is looked up among the ticks as the empty string.
            if (room.isSave)
                savedRows.append(ChatRoomRow::of(room, ChatRoomRow::Kind::Saved, false));
            else if (selecting)
                recentRows.append(ChatRoomRow::of(room, ChatRoomRow::Kind::Selectable,
                                                  ticked.contains(room.id.value_or(QString()))));
            else
                recentRows.append(ChatRoomRow::of(room, ChatRoomRow::Kind::Recent, false));
        }
        m_savedRooms->setRows(std::move(savedRows));
        m_recentRooms->setRows(std::move(recentRows));
        showOnlyPart(m_savedView, savedParts);
        showOnlyPart(m_recentView, recentParts);
    }
    // Runs in all three cases, since the button depends on the view model and not on whether the
    // rooms are loaded.
    renderMultiSelectButton();
}

// In multi-select mode a click flips the tick of the room, otherwise it opens the room. The row is
// not redrawn here: that happens when the view model signals the change and followSelection finds
// a different set.
void ChatSidebar::onRoomClicked(const QModelIndex &index)
{
    const QString id = index.data(ChatRoomListModel::IdRole).toString();
    if (m_page->isMultiSelectMode())
        m_page->setRoomTicked(id, !m_page->selectedChatRoomIds().contains(id));
    else
        spawn(this, m_page->_onChatRoomSelected(id), QStringLiteral("Error opening chat room: "),
              QStringLiteral("대화를 불러오지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
}

void ChatSidebar::followSelection()
{
    QStringList ticked(m_page->selectedChatRoomIds().cbegin(), m_page->selectedChatRoomIds().cend());
    // A QSet has no fixed order, so the ids are sorted to make equal sets give equal text. Ticking
    // b and then a gives "1:a,b", the same as a and then b; with the mode off and no ticks it is
    // "0:". The remembered text starts empty, which matches neither, so the first change always
    // draws.
    ticked.sort();
    const QString selection = QString::number(m_page->isMultiSelectMode()) + u':' + ticked.join(u',');
    if (selection == m_selection)
        return;
    m_selection = selection;
    render();
}

// Shows one of three buttons: the checklist when the mode is off, the cancel cross when it is on
// without ticks, and the delete button with its count once something is ticked. While rooms are
// ticked there is no cross; unticking the last one brings it back.
void ChatSidebar::renderMultiSelectButton()
{
    const bool selecting = m_page->isMultiSelectMode();
    const int ticked = int(m_page->selectedChatRoomIds().size());
    // Made again only when what it shows changed: not for every change of a room.
    const QString shown = QString::number(selecting) + u':' + QString::number(ticked);
    // The key holds the count and not the ids, as the button shows nothing else: three ticks give
    // "1:3", and swapping one room for another keeps the button.
    if (shown == m_multiSelectShown)
        return;
    m_multiSelectShown = shown;
    // takeAt hands over the layout item but does not free its widget, so both are released here.
    // The widget goes through deleteLater because this can run inside the clicked signal of that
    // very button.
    while (QLayoutItem *item = m_multiSelect->layout()->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (selecting && ticked > 0) {
        auto *remove =
            new QPushButton(chatIcon(ChatIcon::Bin, theme::messageRed),
                            QStringLiteral("삭제 (") + QString::number(ticked) + u')', m_multiSelect);
        remove->setObjectName(QStringLiteral("deleteSelected"));
        remove->setStyleSheet(
            theme::styleSheet(QStringLiteral("QPushButton { color: %1; background: %2;"
                                             " border: none; border-radius: 6px; padding: 4px 8px; }"),
                              {theme::danger, theme::dangerTint}));
        connect(remove, &QPushButton::clicked, this, [this] {
            spawn(this, _deleteSelectedChatRooms(), QStringLiteral("Background delete operation error: "),
                  QStringLiteral("대화를 삭제하지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
        });
        m_multiSelect->layout()->addWidget(remove);
    } else {
        auto *toggle = new QToolButton(m_multiSelect);
        toggle->setAutoRaise(true);
        toggle->setMinimumSize(32, 32);
        toggle->setIcon(selecting ? chatIcon(ChatIcon::Close, theme::messageOrange)
                                  : chatIcon(ChatIcon::Checklist, theme::textOnDark));
        toggle->setToolTip(selecting ? QStringLiteral("선택 취소") : QStringLiteral("선택하기"));
        connect(toggle, &QToolButton::clicked, this,
                [this] { m_page->setMultiSelectMode(!m_page->isMultiSelectMode()); });
        m_multiSelect->layout()->addWidget(toggle);
    }
}

// Places the menu 140 pixels left of the anchor and keeps it inside the overlay. In an overlay of
// 1000 by 800 an anchor at (200, 300) gives (60, 300), while one at (995, 700) crosses both limits
// and gives (840, 670).
QPoint ChatSidebar::menuPosition(const QPoint &anchor, const QSize &overlay)
{
    int left = anchor.x() - 140;
    int top = anchor.y();
    // The sum is the menu's right edge, 10 pixels past the anchor. The 150 is the fixed width set
    // in _showChatRoomOptionsMenu, so the two have to change together; the 160 leaves a gap of 10
    // at the right.
    if (anchor.x() - 140 + 150 > overlay.width())
        left = overlay.width() - 160;
    if (anchor.y() + 120 > overlay.height())
        top = anchor.y() - 30;
    return {left, top};
}

void ChatSidebar::_showChatRoomOptionsMenu(int index, const QRect &room)
{
    QWidget *overlay = window();
    // The row's rectangle is in viewport coordinates and menuPosition works in those of the
    // window. The added 40 and the 140 taken off there put the menu's left edge 100 pixels inside
    // the row's right edge.
    const QPoint anchor =
        m_recentView->viewport()->mapTo(overlay, QPoint(room.left() + room.width() + 40, room.center().y()));
    // popup() returns at once, so the menu has to outlive this method; closing it deletes it.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFixedWidth(150);
    menu->setStyleSheet(
        theme::styleSheet(QStringLiteral("QMenu { background: %1; border-radius: 8px; padding: 4px; }"
                                         "QMenu::item { color: %3; padding: 6px 12px; }"
                                         "QMenu::item:selected { background: %2; }"),
                          {theme::nightSurface, theme::darkSurface, theme::textOnDark}));
    QAction *rename =
        menu->addAction(chatIcon(ChatIcon::Chat, theme::textOnDark), QStringLiteral("이름 바꾸기"));
    QAction *remove = menu->addAction(chatIcon(ChatIcon::Bin, theme::messageRed), QStringLiteral("삭제하기"));
    connect(rename, &QAction::triggered, this, [this, index] {
        spawn(this, _renameChatRoom(index), QStringLiteral("Error renaming chat room: "),
              QStringLiteral("채팅방 이름을 변경하지 못했습니다. 다시 시도해 주세요."));
    });
    connect(remove, &QAction::triggered, this, [this, index] {
        // No text for the user is passed, because _deleteChatRoom shows a failed deletion itself
        // and asks again.
        spawn(this, _deleteChatRoom(index), QStringLiteral("Error deleting chat room: "));
    });
    // menuPosition answers in window coordinates, while popup() expects global ones.
    menu->popup(overlay->mapToGlobal(menuPosition(anchor, overlay->size())));
}

// Ends as soon as the dialog is open, because open() does not wait for an answer. The rename
// itself is the task the callback returns to the dialog, so its errors arrive there and not at the
// spawn that started this coroutine.
QCoro::Task<void> ChatSidebar::_renameChatRoom(int index)
{
    const std::optional<LlmChatModel> room = recentRoomAt(index);
    if (!room)
        co_return;
    const QString id = room->id.value_or(QString());
    const std::shared_ptr<CommandViewModel> page = m_page;
    // The callback holds the id and a shared pointer to the view model, so it depends neither on
    // the row number nor on the sidebar.
    auto *dialog = new RenameRoomDialog(
        room->title, [page, id](QString title) { return page->renameChatRoom(id, title); }, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

const QString ChatSidebar::deleteFailedLead = QStringLiteral("대화를 삭제하지 못했습니다: ");

// Asks, deletes, and asks again after a failure. The loop ends when the user declines, when the
// deletion succeeds, or when the sidebar is gone after a failed attempt.
QCoro::Task<void> ChatSidebar::_deleteChatRoom(int index)
{
    const std::optional<LlmChatModel> room = recentRoomAt(index);
    if (!room)
        co_return;
    const QPointer<ChatSidebar> self(this);
    // This copy on the coroutine's frame keeps the view model alive through the deletion, even if
    // the sidebar is destroyed meanwhile.
    const std::shared_ptr<CommandViewModel> page = m_page;
    // A failed deletion asks again, as the dialog would stay open.
    while (co_await ConfirmDeleteDialog::ask(this, QStringLiteral("대화 삭제"),
                                             QStringLiteral("정말로 이 대화를 삭제하시겠습니까?"))) {
        try {
            co_await page->deleteChatRoom(room->id.value_or(QString()));
            co_return;
        } catch (...) {
            // C++ allows no co_await inside a catch block, so the error is only reported here and
            // the next question is left to the loop's condition.
            const QString error = errorText(std::current_exception());
            printWarning(QStringLiteral("Error deleting chat room: ") + error);
            // Has to come before the message bar and before the next question, as both use this
            // widget.
            if (!self)
                co_return;
            MessageBarOptions failed;
            failed.severity = Severity::Failure;
            showMessageBar(this, deleteFailedLead + error, failed);
        }
    }
}

QCoro::Task<void> ChatSidebar::_deleteSelectedChatRooms()
{
    // A copy, so that the rooms deleted are the ones counted in the question, whatever happens to
    // the ticks while the dialog is open or when the mode is left.
    const QSet<QString> ticked = m_page->selectedChatRoomIds();
    if (ticked.isEmpty())
        co_return;
    const QPointer<ChatSidebar> self(this);
    const bool confirmed =
        co_await ConfirmDeleteDialog::ask(this, QStringLiteral("대화 삭제"),
                                          QStringLiteral("선택된 ") + QString::number(ticked.size()) +
                                              QStringLiteral("개의 대화를 삭제하시겠습니까?"));
    // The check of self has to stand before m_page is touched, since that is a member of the
    // sidebar.
    if (!confirmed || !self)
        co_return;
    // The mode ends before the deletion starts, so the list is back to normal use while the rooms
    // are being removed.
    m_page->setMultiSelectMode(false);
    co_await _performBackgroundDeletion(ticked);
}

// Takes the ids by value, because a coroutine keeps a reference parameter only as a reference and
// the caller's set could be gone after the first wait. The retry action calls it again with the
// failed ids.
QCoro::Task<void> ChatSidebar::_performBackgroundDeletion(QSet<QString> roomIds)
{
    const QPointer<ChatSidebar> self(this);
    const std::shared_ptr<CommandViewModel> page = m_page;
    const QStringList failed = co_await page->deleteChatRooms(roomIds);
    if (!self)
        co_return;
    // The view model returns the ids it could not delete. Of five rooms with two failures, three
    // count as deleted, and both bars appear: one for the three, and one for the two with the
    // retry action.
    const qsizetype deleted = roomIds.size() - failed.size();
    // Said after the deletions, counting only the rooms that are really gone.
    if (deleted > 0) {
        MessageBarOptions done;
        done.duration = std::chrono::seconds(2);
        done.severity = Severity::Success;
        showMessageBar(this, QString::number(deleted) + QStringLiteral("개의 대화가 삭제되었습니다"), done);
    }
    if (!failed.isEmpty()) {
        MessageBarOptions partly;
        partly.duration = std::chrono::seconds(3);
        partly.severity = Severity::Warning;
        partly.actionLabel = QStringLiteral("재시도");
        const QSet<QString> retry(failed.cbegin(), failed.cend());
        // The action runs after this coroutine has ended, so it carries its own copy of the failed
        // ids and a guarded pointer to the sidebar.
        partly.onAction = [self, retry] {
            if (self)
                spawn(self, self->_performBackgroundDeletion(retry),
                      QStringLiteral("Background delete operation error: "),
                      QStringLiteral("대화를 삭제하지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
        };
        showMessageBar(this, QString::number(failed.size()) + QStringLiteral("개의 대화 삭제에 실패했습니다"),
                       partly);
    }
}

} // namespace hl

#include "moc_chat_sidebar.cpp"
