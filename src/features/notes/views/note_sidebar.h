#pragma once

#include "base/state/subscription.h"
#include "features/notes/view_models/tree_drag.h"

#include <QFrame>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

class QPushButton;
class QToolButton;

namespace hl {

class NoteTreeModel;
class NoteTreeView;
class NoteWorkspaceViewModel;
class PdfProcessingProgressDialog;
class ProviderContainer;

// The notes page's left column: the header of six buttons, the folder tree (the root drop target),
// and the "Graph View" entry at the bottom; every menu and dialog of the tree.
class NoteSidebar : public QFrame
{
    Q_OBJECT
public:
    // Picks the PDF file to upload; none when the user cancelled.
    using PdfPicker = std::function<QCoro::Task<std::optional<QString>>(QWidget *parent)>;

    static constexpr int menuWidth = 150;
    static constexpr int graphEntryHeight = 50;

    NoteSidebar(ProviderContainer &providers, QWidget *parent = nullptr);

    NoteTreeView *tree() const { return m_tree; }
    NoteTreeModel *treeModel() const { return m_model; }
    QToolButton *headerButton(const QString &tooltip) const;
    QPushButton *graphEntry() const { return m_graphEntry; }
    // The open context menu, if any.
    QMenu *openMenu() const { return m_menu; }
    void setPdfPicker(PdfPicker picker) { m_pickPdf = std::move(picker); }

    // The dialogs and menus of the tree, also reached by its rows.
    void showCreateFolderDialog(std::optional<QString> parentId);
    void showRenameFolderDialog(const QString &folderId);
    void showNoteMenu(const QString &noteId, QPoint at);
    void showFolderMenu(const QString &folderId, QPoint at);
    void showCanvasMenu(int index, QPoint at);
    void showPdfMenu(const QString &pdfId, QPoint at);

private:
    void render();
    NoteWorkspaceViewModel *viewModel() const;
    QToolButton *addHeaderButton(const QString &tooltip, std::function<void()> action);
    void restoreExpansion(const QSet<QString> &expandedFolders);
    bool isLoaded() const;
    void onRowTapped(const QModelIndex &index);
    void onMenuIcon(const QModelIndex &index, QPoint at);
    QMenu *newMenu();
    void showCreateCanvasDialog();
    void showRenameCanvasDialog(int index);
    QCoro::Task<void> selectPdfFile();
    // What the progress dialog reports: the stored PDF is shown, or the failure is said.
    void pdfUploadCompleted(const QString &uploadId, const QString &fileName);
    void pdfUploadFailed();
    // Says where the PDF went once the server has it.
    QCoro::Task<void> movePdf(QString pdfId, std::optional<QString> folderId);
    QCoro::Task<void> deleteNote(QString noteId);
    QCoro::Task<void> deleteFolder(QString folderId);
    QCoro::Task<void> deleteCanvas(int index);
    QCoro::Task<void> deletePdf(QString pdfId);
    // Runs an operation of the view model; a failure shows `failure` (the product's words) in a red
    // bar, unless the operation came with words of its own, and logs the detail.
    void run(QCoro::Task<void> task, const QString &failure);

    ProviderContainer &m_providers;
    NoteTreeModel *m_model;
    NoteTreeView *m_tree;
    QPushButton *m_graphEntry;
    QToolButton *m_chatButton = nullptr;
    QList<QToolButton *> m_header;
    QPointer<QMenu> m_menu;
    PdfPicker m_pickPdf;
    QPointer<PdfProcessingProgressDialog> m_pdfProgress;
    bool m_restoring = false;
    Subscription m_watch;
};

} // namespace hl
