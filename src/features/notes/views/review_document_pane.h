#pragma once

#include "document/delta_operation.h"

#include <QFrame>
#include <QList>

#include <memory>

namespace hl::richtext {
class ImageStore;
class RichTextController;
class RichTextEditor;
} // namespace hl::richtext

namespace hl {

// A note version as the merge screens show it: read-only, in a thin grey frame, links drawn but not
// followed, images not resizable. Pictures come from the given store, which reads no local file.
class ReviewDocumentPane : public QFrame
{
    Q_OBJECT
public:
    ReviewDocumentPane(const QList<document::DeltaOperation> &operations,
                       std::shared_ptr<richtext::ImageStore> images, QWidget *parent = nullptr);
    ~ReviewDocumentPane() override;

    richtext::RichTextController *controller() const { return m_controller; }
    richtext::RichTextEditor *editor() const { return m_editor; }

private:
    richtext::RichTextController *m_controller;
    richtext::RichTextEditor *m_editor;
};

} // namespace hl
