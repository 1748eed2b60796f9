/*
 * Declares the notes page's panel interface as implemented by this feature, keeping its concrete
 * widget classes out of the page's sight. A panel is made first and later updated by passing the
 * same widget to the matching set function. The two coroutine functions deliver a dialog's
 * outcome, and the remaining dialogs report nothing back through their return value.
 */
#pragma once

#include "features/notes/views/note_page_panels.h"

namespace hl {

// The notes page's panels and dialogs made of this feature's widgets: the note chat panel, the note
// search, the relation graph, the merge requests, the comment section and the donation dialog.
class CollabNotePagePanels final : public NotePagePanels
{
public:
    QWidget *makeChatPanel(ProviderContainer &providers, std::optional<QString> noteId,
                           std::optional<QString> pdfId, QWidget *parent) const override;
    // Has an effect only on a widget that makeChatPanel returned.
    void setChatPanelIds(QWidget &panel, std::optional<QString> noteId,
                         std::optional<QString> pdfId) const override;

    QWidget *makeEmptyNotice(QWidget *parent) const override;

    QWidget *makeSearchPanel(ProviderContainer &providers, QString currentUserId, SearchCallbacks callbacks,
                             QWidget *parent) const override;
    void setSearchResults(QWidget &panel, const QList<NoteModel> &notes) const override;

    QWidget *makeGraph(ProviderContainer &providers, QList<NoteModel> notes, QList<CanvasModel> canvases,
                       QList<QJsonObject> pdfs, OnItemTap onItemTap, QWidget *parent) const override;
    void setGraphItems(QWidget &graph, QList<NoteModel> notes, QList<CanvasModel> canvases,
                       QList<QJsonObject> pdfs) const override;

    // Gives no value if the dialog is destroyed while open, so callers must check before reading
    // the map.
    QCoro::Task<std::optional<QMap<QString, QString>>> askMergeRequest(QWidget *parent) const override;
    QCoro::Task<bool> showMergeRequests(ProviderContainer &providers, QString noteId,
                                        QWidget *parent) const override;
    // Returns while the dialog is still open.
    void openMergeHistory(ProviderContainer &providers, QString noteId, QWidget *parent) const override;

    QWidget *makeCommentSection(ProviderContainer &providers, QString creatorId, QString noteId,
                                QString currentUserId, QWidget *parent) const override;

    void openDonationDialog(ProviderContainer &providers, QString creatorId, std::function<void()> onManage,
                            QWidget *parent) const override;
};

} // namespace hl
