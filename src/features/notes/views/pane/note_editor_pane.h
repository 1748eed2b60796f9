#pragma once

#include "base/state/subscription.h"
#include "features/notes/models/note_model.h"
#include "features/notes/view_models/note_fork_state.h"
#include "ui/richtext/embed_builder_sets.h"

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <memory>

namespace hl::richtext {
class ImageStore;
class RichTextController;
class RichTextEditor;
class RichTextEditorArea;
} // namespace hl::richtext

namespace hl {

class NoteActionColumn;
class NoteInfoRow;
class NotePagePanels;
class NotePaneViewModel;
class PressOutsideWatcher;
class ProviderContainer;

// The notes page's main area for one open note: the information row above the editor and the floating
// action buttons at the bottom right. The AI chat panel is the page's: it stands beside the pane, so the
// buttons stay clear of it.
// It owns the editor's controller; opening and saving the note are done on controller() by whoever
// hosts the pane. Make it with its parent, inside the window whose providers it is to read.
class NoteEditorPane : public QWidget
{
    Q_OBJECT
public:
    // The message bar when a like, or the note after merged requests, could not be read or written.
    static const QString likeFailedText;
    static const QString reloadFailedText;

    // `forkStates` are the page's, so that fork mode outlives this pane; none gives the pane its own.
    // `panels` make the merge request, comment and donation dialogs.
    NoteEditorPane(ProviderContainer &providers, NoteModel note, std::shared_ptr<NoteForkStates> forkStates,
                   std::shared_ptr<const NotePagePanels> panels, QWidget *parent);
    ~NoteEditorPane() override;

    richtext::RichTextController &controller() const { return *m_controller; }
    richtext::RichTextEditor *editor() const { return m_editor; }
    richtext::RichTextEditorArea *editorArea() const { return m_area; }
    NotePaneViewModel &viewModel() const { return *m_viewModel; }
    NoteInfoRow *infoRow() const { return m_infoRow; }
    NoteActionColumn *actionColumn() const { return m_actions; }
    // Where the link embeds' taps go (the link road of the page); until set, taps do nothing.
    void setLinkTaps(richtext::LinkTaps taps);

    bool buttonsExpanded() const { return m_buttonsExpanded; }
    // The page keeps the column open across notes: a new pane starts as the last one was left.
    // While open, a press elsewhere on the pane closes it, and still does what it does there (a
    // press into the text places the caret).
    void setButtonsExpanded(bool expanded);

    void _toggleButtons();
    QCoro::Task<void> _toggleShare();
    QCoro::Task<void> _handleLike();
    // "create Fork": fork mode on from the editor's document, the editor editable and focused, the
    // buttons closed.
    void _createFork();
    QCoro::Task<void> _createMergeRequest();
    QCoro::Task<void> _showMergeRequests();
    void _showHistory();
    void _showCommentDialog();
    void _showDonationDialog();

Q_SIGNALS:
    // The page's record of the note is to become `note` (published, liked).
    void noteChanged(const hl::NoteModel &note);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showDocument(const QJsonArray &content, bool readOnly);
    void followDocumentEdits();
    void renderActions();
    void placeFloatingButtons();

    ProviderContainer &m_providers;
    std::shared_ptr<const NotePagePanels> m_panels;
    std::shared_ptr<richtext::ImageStore> m_images;
    NotePaneViewModel *m_viewModel;
    richtext::RichTextController *m_controller;
    std::shared_ptr<richtext::LinkTaps> m_linkTaps;
    richtext::RichTextEditor *m_editor;
    richtext::RichTextEditorArea *m_area;
    NoteInfoRow *m_infoRow;
    PressOutsideWatcher *m_pressAway;
    NoteActionColumn *m_actions;
    bool m_buttonsExpanded = false;
    int m_openRequests = 0;
    Subscription m_requests;
};

} // namespace hl
