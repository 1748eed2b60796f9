#pragma once

#include "features/canvas/models/canvas_model.h"
#include "features/notes/models/note_model.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace hl {

class ProviderContainer;

// The panels and dialogs the notes page shows but does not make: the AI chat beside the main area,
// the note search over it, the relation graph, the notice of an empty page, and the open note's merge
// requests, comments and donation dialog. Whoever builds the page hands it one of these; the page and
// its panes keep it as long as they live.
class NotePagePanels
{
public:
    // A tap on a graph item: its id and kind ("note", "canvas" or "pdf").
    using OnItemTap = std::function<QCoro::Task<void>(QString id, QString kind)>;

    struct SearchCallbacks
    {
        std::function<void(const QString &)> onSearchChanged;
        std::function<void(const QString &)> onSelect;
        std::function<void()> onClose;
    };

    virtual ~NotePagePanels();

    // The AI chat about the open note or, without one, the shown PDF file.
    virtual QWidget *makeChatPanel(ProviderContainer &providers, std::optional<QString> noteId,
                                   std::optional<QString> pdfId, QWidget *parent) const = 0;
    // A panel made by makeChatPanel() talks about another note or PDF file; its conversation stays.
    virtual void setChatPanelIds(QWidget &panel, std::optional<QString> noteId,
                                 std::optional<QString> pdfId) const = 0;

    // What the main area shows while nothing is open.
    virtual QWidget *makeEmptyNotice(QWidget *parent) const = 0;

    // The note search: the field's text goes to `callbacks`, which answer through setSearchResults().
    virtual QWidget *makeSearchPanel(ProviderContainer &providers, QString currentUserId,
                                     SearchCallbacks callbacks, QWidget *parent) const = 0;
    virtual void setSearchResults(QWidget &panel, const QList<NoteModel> &notes) const = 0;

    // The relation graph of `notes` with the page's canvases and PDF files.
    virtual QWidget *makeGraph(ProviderContainer &providers, QList<NoteModel> notes,
                               QList<CanvasModel> canvases, QList<QJsonObject> pdfs, OnItemTap onItemTap,
                               QWidget *parent) const = 0;
    // A graph made by makeGraph() shows other items; the vertices it knows keep their places.
    virtual void setGraphItems(QWidget &graph, QList<NoteModel> notes, QList<CanvasModel> canvases,
                               QList<QJsonObject> pdfs) const = 0;

    // Asks for a new merge request's fields in a dialog over `parent`; none when it was cancelled or
    // went away.
    virtual QCoro::Task<std::optional<QMap<QString, QString>>> askMergeRequest(QWidget *parent) const = 0;
    // The note's merge requests in a dialog over `parent`; true when it closed accepted (a request was
    // merged, so the note changed).
    virtual QCoro::Task<bool> showMergeRequests(ProviderContainer &providers, QString noteId,
                                                QWidget *parent) const = 0;
    // The note's merged and closed requests, in a dialog that deletes itself when closed.
    virtual void openMergeHistory(ProviderContainer &providers, QString noteId, QWidget *parent) const = 0;

    // The comments of a note, for the page's comment dialog.
    virtual QWidget *makeCommentSection(ProviderContainer &providers, QString creatorId, QString noteId,
                                        QString currentUserId, QWidget *parent) const = 0;

    // The donation dialog for the note's author, deleting itself when closed; `onManage` opens where the
    // author manages the donation account.
    virtual void openDonationDialog(ProviderContainer &providers, QString creatorId,
                                    std::function<void()> onManage, QWidget *parent) const = 0;
};

} // namespace hl
