/*
 * Connects the notes page's panel interface to the concrete widgets and dialogs of this feature.
 * The make functions hand back plain QWidget pointers, and the matching set functions cast such a
 * widget back to its real class to update it. Dialogs come in two kinds: those whose result the
 * page waits for run as coroutines and are deleted here afterwards, while the others are opened
 * and delete themselves on closing. The class holds no state, so whatever a call needs comes in
 * through its arguments.
 */
#include "features/collab/views/collab_note_page_panels.h"

#include "features/collab/views/create_merge_request_dialog.h"
#include "features/accounts/views/donation_dialog.h"
#include "features/collab/views/graph_view_screen.h"
#include "features/collab/views/merge_request_list_screen.h"
#include "features/collab/views/note_chat_panel.h"
#include "features/collab/views/note_comment_section.h"
#include "features/collab/views/note_notifi.h"
#include "features/collab/views/search_note_widget.h"
#include "ui/await_dialog.h"

#include <QDialog>
#include <QPointer>

namespace hl {

// The dialogs' coroutines touch no member: the page may let go of these panels while a dialog is open.

QWidget *CollabNotePagePanels::makeChatPanel(ProviderContainer &providers, std::optional<QString> noteId,
                                             std::optional<QString> pdfId, QWidget *parent) const
{
    return new NoteChatPanel(providers, std::move(noteId), std::move(pdfId), parent);
}

// Expects a panel from makeChatPanel; a widget of another class is left untouched. Both ids are
// replaced together, so pass the one that stays as well.
void CollabNotePagePanels::setChatPanelIds(QWidget &panel, std::optional<QString> noteId,
                                           std::optional<QString> pdfId) const
{
    if (auto *chat = qobject_cast<NoteChatPanel *>(&panel))
        chat->setIds(std::move(noteId), std::move(pdfId));
}

QWidget *CollabNotePagePanels::makeEmptyNotice(QWidget *parent) const
{
    return new NoteNotifi(parent);
}

QWidget *CollabNotePagePanels::makeSearchPanel(ProviderContainer &providers, QString currentUserId,
                                               SearchCallbacks callbacks, QWidget *parent) const
{
    // Repacks the page's callbacks into the widget's own struct, field by field; a callback added
    // to one struct must be carried over here by hand.
    return new SearchNoteWidget(providers, std::move(currentUserId),
                                SearchNoteWidget::Callbacks{
                                    .onSearchChanged = std::move(callbacks.onSearchChanged),
                                    .onSelect = std::move(callbacks.onSelect),
                                    .onClose = std::move(callbacks.onClose),
                                },
                                parent);
}

void CollabNotePagePanels::setSearchResults(QWidget &panel, const QList<NoteModel> &notes) const
{
    if (auto *search = qobject_cast<SearchNoteWidget *>(&panel))
        search->setNotes(notes);
}

QWidget *CollabNotePagePanels::makeGraph(ProviderContainer &providers, QList<NoteModel> notes,
                                         QList<CanvasModel> canvases, QList<QJsonObject> pdfs,
                                         OnItemTap onItemTap, QWidget *parent) const
{
    return new GraphViewScreen(providers, std::move(notes), std::move(canvases), std::move(pdfs),
                               std::move(onItemTap), parent);
}

// Replaces all three lists in one call on a graph from makeGraph, and does nothing for any other
// widget.
void CollabNotePagePanels::setGraphItems(QWidget &graph, QList<NoteModel> notes, QList<CanvasModel> canvases,
                                         QList<QJsonObject> pdfs) const
{
    if (auto *screen = qobject_cast<GraphViewScreen *>(&graph))
        screen->setItems(std::move(notes), std::move(canvases), std::move(pdfs));
}

QCoro::Task<std::optional<QMap<QString, QString>>>
CollabNotePagePanels::askMergeRequest(QWidget *parent) const
{
    // The parent owns the dialog and may destroy it during the wait. The QPointer then turns null,
    // which is why it is tested before the dialog is used again.
    const QPointer<CreateMergeRequestDialog> dialog = new CreateMergeRequestDialog(parent);
    co_await awaitDialog(dialog);
    if (!dialog)
        co_return std::nullopt;
    // The values are taken out before the dialog is scheduled for deletion, so the result does not
    // depend on its lifetime.
    const std::optional<QMap<QString, QString>> values = dialog->values();
    dialog->deleteLater();
    co_return values;
}

QCoro::Task<bool> CollabNotePagePanels::showMergeRequests(ProviderContainer &providers, QString noteId,
                                                          QWidget *parent) const
{
    const QPointer<MergeRequestListScreen> list =
        new MergeRequestListScreen(providers, noteId, false, parent);
    // The result is kept apart from the list, so it can still be returned if the list has been
    // destroyed meanwhile.
    const int result = co_await awaitDialog(list);
    if (list)
        list->deleteLater();
    // True only when the list was accepted; closing it by rejection gives false.
    co_return result == QDialog::Accepted;
}

void CollabNotePagePanels::openMergeHistory(ProviderContainer &providers, QString noteId,
                                            QWidget *parent) const
{
    // The same screen serves as the history: the flag is true here and false in showMergeRequests.
    auto *history = new MergeRequestListScreen(providers, std::move(noteId), true, parent);
    // Nobody waits for this dialog, as open() returns at once, so it has to free itself when
    // closed.
    history->setAttribute(Qt::WA_DeleteOnClose);
    history->open();
}

QWidget *CollabNotePagePanels::makeCommentSection(ProviderContainer &providers, QString creatorId,
                                                  QString noteId, QString currentUserId,
                                                  QWidget *parent) const
{
    return new NoteCommentSection(providers, std::move(creatorId), std::move(noteId),
                                  std::move(currentUserId), parent);
}

void CollabNotePagePanels::openDonationDialog(ProviderContainer &providers, QString creatorId,
                                              std::function<void()> onManage, QWidget *parent) const
{
    auto *dialog = new DonationDialog(providers, std::move(creatorId), std::move(onManage), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace hl
