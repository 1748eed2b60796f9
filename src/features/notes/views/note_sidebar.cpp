/*
 * Shows the side column of the notes page: header buttons, the tree of folders, notes, canvases
 * and PDFs, and the graph entry below. What it shows comes from the workspace state: a watch calls
 * render, which feeds the tree model and opens the remembered folders. User actions go the other
 * way, as calls on the view model, whose tasks are started through run or spawn with a text for
 * failure. Menus and dialogs find their item again in the current state by id or list index before
 * acting. Coroutines keep guarded pointers, because the sidebar may be destroyed while they wait.
 */
#include "features/notes/views/note_sidebar.h"

#include "base/error/error_text.h"
#include "base/state/provider_container.h"
#include "features/canvas/views/create_canvas_dialog.h"
#include "features/notes/view_models/note_workspace_view_model.h"
#include "features/notes/view_models/pdf_view_model.h"
#include "features/notes/views/note_tree_icons.h"
#include "features/notes/views/note_tree_model.h"
#include "features/notes/views/note_tree_view.h"
#include "features/notes/views/pdf_processing_progress_dialog.h"
#include "features/notes/views/tree_name_dialog.h"
#include "ui/confirm_delete_dialog.h"
#include "ui/file_picker.h"
#include "ui/message_bar.h"
#include "ui/spawn_shown.h"
#include "ui/theme_style.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

namespace hl {

namespace {

const QString noteOpenFailedText = QStringLiteral("노트를 열지 못했습니다. 잠시 후 다시 시도해 주세요.");

// Gives no value when the dialog is cancelled. The mode allows a single existing file, so the
// first path is the only one.
QCoro::Task<std::optional<QString>> pickPdfWithDialog(QWidget *parent)
{
    const QStringList paths = co_await pickPaths(parent, QStringLiteral("Select PDF File"),
                                                 QStringLiteral("PDF (*.pdf)"), QFileDialog::ExistingFile);
    co_return paths.isEmpty() ? std::nullopt : std::optional<QString>(paths.constFirst());
}

} // namespace

// Builds the widgets first and starts watching the workspace last, because render uses the chat
// button, the model and the tree. The PDF picker is kept as a callable member, through which
// selectPdfFile asks for a path.
NoteSidebar::NoteSidebar(ProviderContainer &providers, QWidget *parent)
    : QFrame(parent), m_providers(providers), m_pickPdf(pickPdfWithDialog)
{
    setObjectName(QStringLiteral("noteSidebar"));
    // Lets the style sheet paint the background of this QFrame subclass.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(theme::styleSheet(QStringLiteral("#noteSidebar { background: %3; }"
                                                   "QToolTip { color: %1; background: %2; }"),
                                    {theme::text, theme::pageBackground, theme::sidebarBackground}));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(4);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 4, 0);
    header->setSpacing(2);
    // This stretch and the one after the last button keep the buttons in the middle, whatever the
    // width.
    header->addStretch();
    layout->addLayout(header);
    // Looks the view model up at each use instead of holding a pointer from construction time.
    const auto vm = [this] {
        return viewModel();
    };
    header->addWidget(
        addHeaderButton(QStringLiteral("Create Excalidraw Canvas"), [this] { showCreateCanvasDialog(); }));
    header->addWidget(addHeaderButton(QStringLiteral("Select PDF File"), [this] {
        spawn(this, selectPdfFile(), QStringLiteral("❌ Error selecting PDF file: "),
              QStringLiteral("PDF를 올리지 못했습니다. 다시 시도해 주세요."));
    }));
    header->addWidget(addHeaderButton(QStringLiteral("Create Note"), [this, vm] {
        run(vm()->createNote(), QStringLiteral("노트를 만들지 못했습니다. 잠시 후 다시 시도해 주세요."));
    }));
    // No parent is passed, so the new folder is not placed inside another one.
    header->addWidget(
        addHeaderButton(QStringLiteral("Create Folder"), [this] { showCreateFolderDialog(std::nullopt); }));
    header->addWidget(addHeaderButton(QStringLiteral("Search Note"), [vm] { vm()->toggleSearch(); }));
    // Kept in a member because render recolours its icon when the comments panel opens or closes.
    m_chatButton = addHeaderButton(QStringLiteral("Start AI chat"), [vm] { vm()->toggleCommentsPanel(); });
    header->addWidget(m_chatButton);
    header->addStretch();
    // Icons are matched to buttons by position, in the order of the addHeaderButton calls: index 2
    // is "Create Note" and gets NoteAdd. A new button needs its icon at the same place in this
    // list, or the loop below reads past its end.
    const QList<NoteTreeIcon> icons{NoteTreeIcon::Pen, NoteTreeIcon::Pdf, NoteTreeIcon::NoteAdd,
                                    NoteTreeIcon::Folder, NoteTreeIcon::Search, NoteTreeIcon::Chat};
    for (int i = 0; i < m_header.size(); ++i)
        m_header[i]->setIcon(noteTreeIcon(icons[i], theme::textOnDark));

    m_model = new NoteTreeModel(this);
    m_tree = new NoteTreeView(this);
    m_tree->setModel(m_model);
    layout->addWidget(m_tree, 1);

    m_graphEntry = new QPushButton(noteTreeIcon(NoteTreeIcon::Graph, theme::textOnDark),
                                   QStringLiteral("Graph View"), this);
    m_graphEntry->setObjectName(QStringLiteral("graphViewEntry"));
    m_graphEntry->setFixedHeight(graphEntryHeight);
    m_graphEntry->setIconSize(QSize(20, 20));
    m_graphEntry->setCursor(Qt::PointingHandCursor);
    m_graphEntry->setStyleSheet(theme::styleSheet(
        QStringLiteral(
            "QPushButton { color: %3; background: transparent; border: none; border-top: 1px solid %1;"
            " text-align: left; padding-left: 16px; font-size: 14px; }"
            "QPushButton:hover { background: %2; }"),
        {theme::darkSurface, theme::rowHoverOnDark, theme::textOnDark}));
    layout->addWidget(m_graphEntry);
    connect(m_graphEntry, &QPushButton::clicked, this, [this, vm] {
        run(vm()->toggleGraphView(),
            QStringLiteral("그래프 보기를 바꾸지 못했습니다. 잠시 후 다시 시도해 주세요."));
    });

    // Drops are applied once the drag has ended, never inside the view's own drop handling.
    connect(m_model, &NoteTreeModel::dropRequested, this,
            [this, vm](TreeDrag drag, std::optional<QString> folderId) {
                // The drop arrives through the event queue, so the workspace may have gone back to
                // loading since it was made; such a drop is ignored.
                if (!isLoaded())
                    return;
                // The text is chosen before the task starts, by the kind of item dragged; a note
                // is the case left when the other three do not match.
                const QString failure =
                    drag.kind == TreeItemKind::folder
                        ? QStringLiteral("폴더를 옮기지 못했습니다. 잠시 후 다시 시도해 주세요.")
                    : drag.kind == TreeItemKind::canvas
                        ? QStringLiteral("캔버스를 옮기지 못했습니다. 잠시 후 다시 시도해 주세요.")
                    : drag.kind == TreeItemKind::pdf
                        ? QStringLiteral("PDF 문서를 옮기지 못했습니다. 잠시 후 다시 시도해 주세요.")
                        : QStringLiteral("노트를 옮기지 못했습니다. 잠시 후 다시 시도해 주세요.");
                // A PDF goes through the sidebar's own movePdf, which reports success in a message
                // bar. The other kinds go straight to the view model and show a text only on
                // failure.
                run(drag.kind == TreeItemKind::pdf ? movePdf(drag.id, folderId) : vm()->drop(drag, folderId),
                    failure);
            },
            Qt::QueuedConnection);
    connect(m_tree, &NoteTreeView::rowTapped, this, &NoteSidebar::onRowTapped);
    connect(m_tree, &NoteTreeView::menuIconPressed, this, &NoteSidebar::onMenuIcon);
    // The menu is placed from the row's top left corner, turned into screen coordinates, then 60
    // pixels right and 30 down. The viewport does the conversion because visualRect is given in
    // its coordinates.
    connect(m_tree, &NoteTreeView::folderMenuRequested, this, [this](const QModelIndex &folder) {
        const QPoint corner = m_tree->viewport()->mapToGlobal(m_tree->visualRect(folder).topLeft());
        showFolderMenu(folder.data(NoteTreeModel::IdRole).toString(), corner + QPoint(60, 30));
    });
    // Makes the slot for one direction, opened or closed. Signals caused by restoreExpansion are
    // skipped: they only repeat what the state already says, and would write to the view model in
    // the middle of a render.
    const auto remember = [this, vm](bool expanded) {
        return [this, vm, expanded](const QModelIndex &index) {
            if (!m_restoring)
                vm()->setFolderExpanded(index.data(NoteTreeModel::IdRole).toString(), expanded);
        };
    };
    connect(m_tree, &QTreeView::expanded, this, remember(true));
    connect(m_tree, &QTreeView::collapsed, this, remember(false));

    m_watch = m_providers.watch(noteWorkspaceProvider, [this] { render(); });
    // Draws a state that was already loaded before the watch began; without a value this call does
    // nothing.
    render();
}

NoteWorkspaceViewModel *NoteSidebar::viewModel() const
{
    return m_providers.notifier(noteWorkspaceProvider);
}

// Buttons are appended in call order, which the constructor's icon list relies on. The tooltip is
// also the accessible name and the key that headerButton searches by, so it has to be unique among
// the buttons.
QToolButton *NoteSidebar::addHeaderButton(const QString &tooltip, std::function<void()> action)
{
    auto *button = new QToolButton(this);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(34, 34);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QToolButton::clicked, this, std::move(action));
    m_header.append(button);
    return button;
}

// Compares the whole tooltip, including case, and returns null when no button has it.
QToolButton *NoteSidebar::headerButton(const QString &tooltip) const
{
    for (QToolButton *button : m_header)
        if (button->toolTip() == tooltip)
            return button;
    return nullptr;
}

// Brings the widgets in line with the workspace state. While there is no value, it returns early
// and leaves the last rows and width in place, which is why handlers for menus and drops check
// isLoaded themselves.
void NoteSidebar::render()
{
    const AsyncValue<NoteWorkspaceState> value = m_providers.read(noteWorkspaceProvider);
    if (!value.hasValue())
        return;
    const NoteWorkspaceState &state = value.value();
    // The conversion cuts off the fraction: a stored width of 250.7 gives 250 pixels.
    setFixedWidth(int(state.sidebarWidth));
    m_chatButton->setIcon(
        noteTreeIcon(NoteTreeIcon::Chat, state.showCommentsPanel ? theme::lightBlue : theme::textOnDark));
    // The model answers whether the view's expansion has to be applied again. If not, a repaint is
    // enough and the folders stay as the view has them.
    if (m_model->show(state))
        restoreExpansion(state.expandedFolders);
    else
        m_tree->viewport()->update(); // the highlighted canvas or PDF may have changed
}

// Opens the rows of the remembered folders. It closes none, and an id without a row in the model
// is passed over.
void NoteSidebar::restoreExpansion(const QSet<QString> &expandedFolders)
{
    // The tree emits expanded during setExpanded itself, so the flag has to cover the whole loop
    // and be cleared only after it.
    m_restoring = true;
    for (const QString &id : expandedFolders) {
        const QModelIndex folder = m_model->folderIndex(id);
        if (folder.isValid())
            m_tree->setExpanded(folder, true);
    }
    m_restoring = false;
}

// Starts a view model task under one shared log prefix; the failure text is what tells the user
// which action went wrong.
void NoteSidebar::run(QCoro::Task<void> task, const QString &failure)
{
    spawn(this, std::move(task), QStringLiteral("Error in the notes tree: "), failure);
}

// A tap on a folder only toggles the view; the tree's expanded or collapsed signal then passes the
// change to the view model. The other rows start a selection: notes and canvases by list index,
// PDFs by id.
void NoteSidebar::onRowTapped(const QModelIndex &index)
{
    NoteWorkspaceViewModel *vm = viewModel();
    // Read for every row, but used only by the note and canvas cases.
    const int listIndex = index.data(NoteTreeModel::ListIndexRole).toInt();
    switch (m_model->kindOf(index)) {
    case NoteTreeModel::RowKind::folder:
        m_tree->setExpanded(index, !m_tree->isExpanded(index));
        break;
    case NoteTreeModel::RowKind::note:
        run(vm->selectNote(listIndex), noteOpenFailedText);
        break;
    case NoteTreeModel::RowKind::canvas:
        run(vm->selectCanvas(listIndex),
            QStringLiteral("캔버스를 열지 못했습니다. 잠시 후 다시 시도해 주세요."));
        break;
    case NoteTreeModel::RowKind::pdf:
        run(vm->selectPdf(index.data(NoteTreeModel::IdRole).toString()),
            QStringLiteral("PDF 문서를 열지 못했습니다. 잠시 후 다시 시도해 주세요."));
        break;
    case NoteTreeModel::RowKind::empty:
        break;
    }
}

// True only while the workspace has a value. Menu code calls value() on the state without asking
// again, so this check has to come first.
bool NoteSidebar::isLoaded() const
{
    return m_providers.read(noteWorkspaceProvider).hasValue();
}

// Opens the menu that fits the row, shifted from the pressed point. Canvases are passed by list
// index and the other kinds by id; an empty row has no menu.
void NoteSidebar::onMenuIcon(const QModelIndex &index, QPoint at)
{
    // The tree may still show an earlier load's rows while the page loads again.
    if (!isLoaded())
        return;
    const QString id = index.data(NoteTreeModel::IdRole).toString();
    switch (m_model->kindOf(index)) {
    case NoteTreeModel::RowKind::folder:
        showFolderMenu(id, at + QPoint(-100, 20));
        break;
    case NoteTreeModel::RowKind::note:
        showNoteMenu(id, at + QPoint(-80, 10));
        break;
    case NoteTreeModel::RowKind::canvas:
        showCanvasMenu(index.data(NoteTreeModel::ListIndexRole).toInt(), at + QPoint(-100, 20));
        break;
    case NoteTreeModel::RowKind::pdf:
        showPdfMenu(id, at + QPoint(-100, 20));
        break;
    case NoteTreeModel::RowKind::empty:
        break;
    }
}

// Creates the styled, empty menu that the four show functions fill and pop up. It deletes itself
// on closing, so callers keep no ownership.
QMenu *NoteSidebar::newMenu()
{
    // One menu at a time: a new one closes the open one.
    if (m_menu)
        m_menu->close();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("noteTreeMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFixedWidth(menuWidth);
    menu->setStyleSheet(
        theme::styleSheet(QStringLiteral("QMenu { background: %1; color: %3; border: 1px solid %2;"
                                         " padding: 4px 0; }"
                                         "QMenu::item { padding: 8px 12px 8px 32px; }"
                                         "QMenu::item:selected { background: %2; }"),
                          {theme::darkPanel, theme::darkSurface, theme::textOnDark}));
    m_menu = menu;
    return menu;
}

// The handler keeps the note's id, not its position, so the note is still found if the list
// changes while the menu is open. popup returns at once; the choice arrives later through the
// triggered signal.
void NoteSidebar::showNoteMenu(const QString &noteId, QPoint at)
{
    QMenu *menu = newMenu();
    QAction *remove = menu->addAction(noteTreeIcon(NoteTreeIcon::Delete, theme::messageRed), QStringLiteral("삭제하기"));
    connect(remove, &QAction::triggered, this, [this, noteId] {
        spawn(this, deleteNote(noteId), QStringLiteral("Error deleting note: "),
              QStringLiteral("노트를 삭제하지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
    });
    menu->popup(at);
}

// Reached in two ways: from a folder's menu icon and from the tree's folderMenuRequested signal,
// each with its own offset.
void NoteSidebar::showFolderMenu(const QString &folderId, QPoint at)
{
    QMenu *menu = newMenu();
    QAction *rename =
        menu->addAction(noteTreeIcon(NoteTreeIcon::Edit, theme::textOnDark), QStringLiteral("이름 바꾸기"));
    QAction *remove = menu->addAction(noteTreeIcon(NoteTreeIcon::Delete, theme::messageRed), QStringLiteral("삭제하기"));
    connect(rename, &QAction::triggered, this, [this, folderId] { showRenameFolderDialog(folderId); });
    // deleteFolder runs as a coroutine, since it first waits for the user's answer to the
    // confirmation.
    connect(remove, &QAction::triggered, this, [this, folderId] {
        spawn(this, deleteFolder(folderId), QStringLiteral("Error deleting folder and its notes: "),
              QStringLiteral("폴더를 삭제하지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
    });
    menu->popup(at);
}

// Both actions take the canvas's list index, which their handlers compare with the bounds of the
// list before use.
void NoteSidebar::showCanvasMenu(int index, QPoint at)
{
    QMenu *menu = newMenu();
    QAction *rename =
        menu->addAction(noteTreeIcon(NoteTreeIcon::Edit, theme::textOnDark), QStringLiteral("이름 바꾸기"));
    QAction *remove = menu->addAction(noteTreeIcon(NoteTreeIcon::Delete, theme::messageRed), QStringLiteral("삭제하기"));
    connect(rename, &QAction::triggered, this, [this, index] { showRenameCanvasDialog(index); });
    // No text for the user is given here, because deleteCanvas catches a failed deletion and shows
    // its own notice.
    connect(remove, &QAction::triggered, this,
            [this, index] { spawn(this, deleteCanvas(index), QStringLiteral("캔버스 삭제 중 오류: ")); });
    menu->popup(at);
}

// Offers deletion only. As with canvases, deletePdf reports a failed deletion itself.
void NoteSidebar::showPdfMenu(const QString &pdfId, QPoint at)
{
    QMenu *menu = newMenu();
    QAction *remove = menu->addAction(noteTreeIcon(NoteTreeIcon::Delete, theme::messageRed), QStringLiteral("삭제하기"));
    connect(remove, &QAction::triggered, this,
            [this, pdfId] { spawn(this, deletePdf(pdfId), QStringLiteral("❌ PDF 삭제 오류: ")); });
    menu->popup(at);
}

// Asks for a name, prefilled with the default one, and creates the folder under parentId, or under
// no folder when it is empty.
void NoteSidebar::showCreateFolderDialog(std::optional<QString> parentId)
{
    TreeNameDialog::Texts texts{.title = QStringLiteral("Create New Folder"),
                                .hint = QStringLiteral("폴더 이름을 입력하세요"),
                                .confirm = QStringLiteral("생성")};
    auto *dialog = new TreeNameDialog(texts, NoteWorkspaceViewModel::newFolderName, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &TreeNameDialog::confirmed, this, [this, dialog, parentId](const QString &name) {
        // The dialog closes before the creation starts, so a failure is shown without it. Renaming
        // works the other way round and closes only after success.
        dialog->accept();
        run(viewModel()->createFolder(name, parentId),
            QStringLiteral("폴더를 만들지 못했습니다. 잠시 후 다시 시도해 주세요."));
    });
    dialog->open();
}

// Opens nothing when the folder is no longer in the state. Otherwise the dialog starts with the
// folder's current name, and the id is kept for the rename itself.
void NoteSidebar::showRenameFolderDialog(const QString &folderId)
{
    const NoteWorkspaceState state = m_providers.read(noteWorkspaceProvider).value();
    const int index = state.folderIndexOf(folderId);
    if (index < 0)
        return;
    TreeNameDialog::Texts texts{.title = QStringLiteral("Rename Folder"),
                                .hint = QStringLiteral("이름을 입력하세요"),
                                .confirm = QStringLiteral("저장")};
    auto *dialog = new TreeNameDialog(texts, state.folders[index].folderName, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &TreeNameDialog::confirmed, this, [this, dialog, folderId](const QString &name) {
        const QPointer<TreeNameDialog> open(dialog);
        // The coroutine lambda captures nothing and takes all it needs as parameters. Parameters
        // are copied into the coroutine's frame, while captures would live in the lambda object,
        // which is gone when this handler returns and the rename is still waiting.
        auto rename = [](NoteWorkspaceViewModel *vm, QString id, QString to, QPointer<TreeNameDialog> shown) -> QCoro::Task<void> {
            co_await vm->renameFolder(id, to);
            // A failed rename leaves the dialog open with the name typed.
            if (shown)
                shown->accept();
        };
        run(rename(viewModel(), folderId, name, open),
            QStringLiteral("폴더 이름을 바꾸지 못했습니다. 잠시 후 다시 시도해 주세요."));
    });
    dialog->open();
}

// The dialog calls back with the title; the creation then runs as its own task, with its failure
// text, whatever becomes of the dialog.
void NoteSidebar::showCreateCanvasDialog()
{
    auto *dialog = new CreateCanvasDialog(
        [this](const QString &title) {
            run(viewModel()->createCanvas(title),
                QStringLiteral("캔버스를 만들지 못했습니다. 잠시 후 다시 시도해 주세요."));
        },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// An index outside the current list opens nothing. The dialog gets the present title, a text for
// blank input and the view model's length limit.
void NoteSidebar::showRenameCanvasDialog(int index)
{
    const NoteWorkspaceState state = m_providers.read(noteWorkspaceProvider).value();
    if (index < 0 || index >= state.canvases.size())
        return;
    TreeNameDialog::Texts texts{.title = QStringLiteral("다이어그램 이름 변경"),
                                .hint = QStringLiteral("다이어그램 이름을 입력하세요"),
                                .confirm = QStringLiteral("저장"),
                                .blankError = QStringLiteral("이름을 입력해주세요"),
                                .maxLength = NoteWorkspaceViewModel::maxCanvasTitleLength};
    auto *dialog = new TreeNameDialog(texts, state.canvases[index].title, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &TreeNameDialog::confirmed, this, [this, dialog, index](const QString &title) {
        // A title of spaces only is turned down here. accept is not called, so the dialog stays
        // open for another try.
        if (title.trimmed().isEmpty()) {
            showMessageBar(this, QStringLiteral("다이어그램 이름을 입력해주세요"));
            return;
        }
        const QPointer<TreeNameDialog> open(dialog);
        // Takes its values as parameters and captures nothing, for the same reason as the folder
        // rename: the lambda object does not outlive the handler.
        auto rename = [](NoteWorkspaceViewModel *vm, int at, QString to, QPointer<NoteSidebar> sidebar,
                         QPointer<TreeNameDialog> shown) -> QCoro::Task<void> {
            // Read before the rename, since afterwards the state may already hold the new title.
            // value(at) gives an empty canvas instead of failing when the index is out of range.
            const QString before = vm->state().value().canvases.value(at).title;
            co_await vm->renameCanvas(at, to);
            if (shown)
                shown->accept();
            // Reports only a real change: for a canvas named "Plan", entering " Plan " trims to
            // the same title and shows no message.
            if (sidebar && before != to.trimmed())
                showMessageBar(sidebar, QStringLiteral("다이어그램 이름이 \"%1\"로 변경되었습니다").arg(to.trimmed()));
        };
        run(rename(viewModel(), index, title, QPointer<NoteSidebar>(this), open),
            QStringLiteral("이름을 바꾸지 못했습니다. 잠시 후 다시 시도해 주세요."));
    });
    dialog->open();
}

// Asks first, then starts the deletion. The id is taken by value because the coroutine goes on
// after its caller has returned. A note no longer in the state ends it without a question.
QCoro::Task<void> NoteSidebar::deleteNote(QString noteId)
{
    const QPointer<NoteSidebar> self(this);
    const NoteWorkspaceState state = m_providers.read(noteWorkspaceProvider).value();
    const int index = state.noteIndexOf(noteId);
    if (index < 0)
        co_return;
    const QString body = QStringLiteral("정말로 \"%1\" 노트를 삭제하시겠습니까?").arg(state.notes[index].title);
    // The guard is tested after the wait: the sidebar may have been destroyed while the question
    // was open, and run below is a member call.
    if (!co_await ConfirmDeleteDialog::ask(this, QStringLiteral("노트 삭제"), body) || !self)
        co_return;
    // Started as a task of its own, so this coroutine ends before the deletion does. A failed
    // deletion therefore shows the text given here, not the one passed to spawn in showNoteMenu.
    run(viewModel()->deleteNote(noteId),
        QStringLiteral("노트를 삭제하지 못했습니다. 잠시 후 다시 시도해 주세요."));
}

// Works like deleteNote, with a question that also names what goes with the folder.
QCoro::Task<void> NoteSidebar::deleteFolder(QString folderId)
{
    const QPointer<NoteSidebar> self(this);
    const NoteWorkspaceState state = m_providers.read(noteWorkspaceProvider).value();
    const int index = state.folderIndexOf(folderId);
    if (index < 0)
        co_return;
    // Counted just before asking, so the numbers describe the moment the question opens and are
    // not updated while it is shown.
    const NoteWorkspaceViewModel::FolderContents contents = viewModel()->contentsOf(folderId);
    const QString body = QStringLiteral("정말로 \"%1\" 폴더를 삭제하시겠습니까?\n\n"
                                        "‼️ 폴더 안의 모든 하위 폴더(%2개), 노트(%3개), 다이어그램(%4개), "
                                        "PDF 문서(%5개)도 함께 삭제됩니다.")
                             .arg(state.folders[index].folderName)
                             .arg(contents.folders)
                             .arg(contents.notes)
                             .arg(contents.canvases)
                             .arg(contents.pdfs);
    if (!co_await ConfirmDeleteDialog::ask(this, QStringLiteral("폴더 삭제"), body) || !self)
        co_return;
    // As with notes, the deletion reports its own failure through run, apart from the spawn that
    // started this coroutine.
    run(viewModel()->deleteFolder(folderId),
        QStringLiteral("폴더를 삭제하지 못했습니다. 잠시 후 다시 시도해 주세요."));
}

// Unlike deleteNote, this waits for the deletion itself, because it reports success as well as
// failure.
QCoro::Task<void> NoteSidebar::deleteCanvas(int index)
{
    const QPointer<NoteSidebar> self(this);
    const NoteWorkspaceState state = m_providers.read(noteWorkspaceProvider).value();
    if (index < 0 || index >= state.canvases.size())
        co_return;
    // Copied now because the message after the deletion still needs it, when the canvas is no
    // longer in the list.
    const QString title = state.canvases[index].title;
    const QString body = QStringLiteral("정말로 \"%1\" 다이어그램을 삭제하시겠습니까?\n\n⚠️ 이 작업은 "
                                        "되돌릴 수 없습니다.")
                             .arg(title);
    if (!co_await ConfirmDeleteDialog::ask(this, QStringLiteral("다이어그램 삭제"), body) || !self)
        co_return;
    // The failure ends here: it is logged, shown if the sidebar still exists, and not passed on to
    // the spawn in showCanvasMenu.
    try {
        co_await viewModel()->deleteCanvas(index);
    } catch (...) {
        printWarning(QStringLiteral("Error deleting canvas: ") + errorText(std::current_exception()));
        if (self)
            showNotice(self, Notice::failure(QStringLiteral(
                                 "다이어그램을 삭제하지 못했습니다. 잠시 후 다시 시도해 주세요.")));
        co_return;
    }
    if (self) {
        // Only the severity is set; the other options keep their defaults.
        MessageBarOptions green;
        green.severity = Severity::Success;
        showMessageBar(self, QStringLiteral("다이어그램 \"%1\"이(가) 삭제되었습니다").arg(title), green);
    }
}

// Follows the same path as deleteCanvas: ask, wait for the deletion, then report either outcome.
// The PDF is found by id, and its name is copied from the raw row while the row still exists.
QCoro::Task<void> NoteSidebar::deletePdf(QString pdfId)
{
    const QPointer<NoteSidebar> self(this);
    const NoteWorkspaceState state = m_providers.read(noteWorkspaceProvider).value();
    const int index = state.pdfIndexOf(pdfId);
    if (index < 0)
        co_return;
    const QString name = state.pdfDocuments[index].value(QStringLiteral("file_name")).toString();
    const QString body = QStringLiteral("정말로 \"%1\" 문서를 삭제하시겠습니까?\n\n⚠️ Vector Store에서도 "
                                        "완전히 삭제됩니다.")
                             .arg(name);
    if (!co_await ConfirmDeleteDialog::ask(this, QStringLiteral("PDF 문서 삭제"), body) || !self)
        co_return;
    try {
        co_await viewModel()->deletePdf(pdfId);
    } catch (...) {
        // Logged even when the sidebar has gone; the notice needs the sidebar, so it is shown only
        // while that exists.
        printWarning(QStringLiteral("Error deleting PDF: ") + errorText(std::current_exception()));
        if (self)
            showNotice(self, Notice::failure(QStringLiteral(
                                 "PDF 문서를 삭제하지 못했습니다. 잠시 후 다시 시도해 주세요.")));
        co_return;
    }
    if (self)
        showMessageBar(self, name + QStringLiteral(" 문서가 삭제되었습니다."));
}

// Picks a file, opens the progress dialog and uploads. The result does not come back through this
// coroutine but through the dialog's two callbacks, pdfUploadCompleted and pdfUploadFailed.
QCoro::Task<void> NoteSidebar::selectPdfFile()
{
    const QPointer<NoteSidebar> self(this);
    const std::optional<QString> path = co_await m_pickPdf(this);
    // A cancelled picker and an empty path both end here, before a dialog opens.
    if (!self || !path || path->isEmpty())
        co_return;
    PickedFile file;
    // Only the last part of the path becomes the display name: "/docs/a.pdf" gives "a.pdf", while
    // the full path is kept for reading the file.
    file.name = QFileInfo(*path).fileName();
    file.path = *path;
    // A fresh id for each upload ties three things together: the dialog, the upload call and the
    // provider that pdfUploadCompleted reads the result from. Reusing one would mix the states of
    // two uploads.
    const QString uploadId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The dialog reports how the upload ended, also after a retry from its own button.
    auto *progress = new PdfProcessingProgressDialog(
        m_providers, uploadId, file.name,
        [this, uploadId, name = file.name] { pdfUploadCompleted(uploadId, name); },
        [this] { pdfUploadFailed(); }, this);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    // Kept so that pdfUploadCompleted can close the dialog, which the user may have closed before
    // that.
    m_pdfProgress = progress;
    // open returns at once, so the dialog is already visible when the upload below starts.
    progress->open();
    co_await viewModel()->uploadPdf(uploadId, file);
}

// Called by the progress dialog once the upload has succeeded. It closes that dialog and opens the
// new PDF in the main area.
void NoteSidebar::pdfUploadCompleted(const QString &uploadId, const QString &fileName)
{
    const std::optional<QString> pdfId = m_providers.read(pdfViewModelProvider(uploadId)).pdfId;
    if (m_pdfProgress)
        m_pdfProgress->close();
    // Without an id there is nothing to open; the dialog is closed all the same.
    if (!pdfId)
        return;
    // Captures nothing and gets its values as parameters, because it is still waiting after this
    // function has returned.
    auto open = [](NoteWorkspaceViewModel *vm, QString id, QPointer<NoteSidebar> sidebar,
                   QString name) -> QCoro::Task<void> {
        co_await vm->openUploadedPdf(id);
        // Reached only when openUploadedPdf did not throw, so the message never stands beside a
        // failure text.
        if (sidebar)
            showMessageBar(sidebar, QStringLiteral("PDF 파일이 추가되었습니다: ") + name);
    };
    // A failed save of the open note has shown its own bar and keeps the note open; that bar stays.
    spawn(this, open(viewModel(), *pdfId, QPointer<NoteSidebar>(this), fileName),
          QStringLiteral("Error showing the uploaded PDF: "),
          QStringLiteral("올린 PDF를 열지 못했습니다. 다시 시도해 주세요."));
}

void NoteSidebar::pdfUploadFailed()
{
    // The dialog stays with the failure and its "다시 시도" until the user closes it.
    showNotice(this, Notice::failure(QStringLiteral("PDF 처리 중 오류가 발생했습니다")));
}

// Called for a PDF dropped in the tree; no folder id means the root. The message is shown only
// when the view model answers true. An exception passes through to run in the drop handler, which
// holds the failure text.
QCoro::Task<void> NoteSidebar::movePdf(QString pdfId, std::optional<QString> folderId)
{
    const QPointer<NoteSidebar> self(this);
    if (!co_await viewModel()->movePdf(pdfId, folderId) || !self)
        co_return;
    showMessageBar(self, folderId ? QStringLiteral("PDF가 폴더로 이동되었습니다.")
                                  : QStringLiteral("PDF가 루트로 이동되었습니다."));
}

} // namespace hl

#include "moc_note_sidebar.cpp"
