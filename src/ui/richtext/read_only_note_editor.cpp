/*
 * Builds a rich-text editor around a fresh controller that already holds the parsed note and is
 * read-only, so the widget is constructed with both in place.
 */
#include "ui/richtext/read_only_note_editor.h"

#include "base/state/provider_container.h"
#include "document/document_reader.h"
#include "ui/richtext/image_store.h"
#include "ui/richtext/rich_text_controller.h"
#include "ui/richtext/rich_text_editor.h"

namespace hl::richtext {

RichTextEditor *readOnlyNoteEditor(ProviderContainer &providers, const QJsonArray &content,
                                   EmbedBuilders builders, QWidget *parent)
{
    auto *controller = new RichTextController;
    controller->setDocument(document::readDocument(content).document);
    controller->setReadOnly(true);
    auto *editor =
        new RichTextEditor(controller, std::move(builders), providers.read(imageStoreProvider), parent);
    // The editor takes the controller in its constructor, so ownership can pass to it only
    // afterwards.
    controller->setParent(editor);
    editor->setObjectName(QStringLiteral("noteViewer"));
    return editor;
}

} // namespace hl::richtext
