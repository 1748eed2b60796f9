#pragma once

#include "ui/richtext/embed_builder.h"

#include <QJsonArray>

class QWidget;

namespace hl {
class ProviderContainer;
}

namespace hl::richtext {

class RichTextEditor;

// A stored note document in the rich-text editor, read-only, drawn with a viewer's embed builders.
// The editor owns its controller, so closing the viewer disposes both.
RichTextEditor *readOnlyNoteEditor(ProviderContainer &providers, const QJsonArray &content,
                                   EmbedBuilders builders, QWidget *parent);

} // namespace hl::richtext
