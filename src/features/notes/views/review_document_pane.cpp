/*
 * Shows a fixed list of delta operations in a framed, read-only editor. The constructor loads them
 * into a controller and then builds the editor on it; both are reachable through accessors and
 * belong to the pane.
 */
#include "features/notes/views/review_document_pane.h"

#include "document/note_document.h"
#include "ui/richtext/embed_builder_sets.h"
#include "ui/richtext/rich_text_controller.h"
#include "ui/richtext/rich_text_editor.h"
#include "ui/theme_style.h"

#include <QVBoxLayout>

namespace hl {

ReviewDocumentPane::ReviewDocumentPane(const QList<document::DeltaOperation> &operations,
                                       std::shared_ptr<richtext::ImageStore> images, QWidget *parent)
    : QFrame(parent), m_controller(new richtext::RichTextController(this))
{
    setObjectName(QStringLiteral("reviewDocumentPane"));
    setFrameShape(QFrame::Box);
    // Selecting by object name keeps the border off the child widgets.
    setStyleSheet(
        theme::styleSheet(QStringLiteral("#reviewDocumentPane { border:1px solid %1; }"), {theme::divider}));
    // Document and read-only flag are set first, so the editor is built on a controller that is
    // ready.
    m_controller->setDocument(document::NoteDocument(operations));
    m_controller->setReadOnly(true);
    m_editor =
        new richtext::RichTextEditor(m_controller, richtext::mergeViewBuilders(), std::move(images), this);
    m_editor->setObjectName(QStringLiteral("reviewEditor"));
    m_editor->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    // One pixel on each side leaves the pane's border uncovered by the editor.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_editor);
}

ReviewDocumentPane::~ReviewDocumentPane() = default;

} // namespace hl

#include "moc_review_document_pane.cpp"
