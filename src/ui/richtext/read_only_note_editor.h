#pragma once

#include "ui/richtext/embed_builder.h"

#include <QJsonArray>

class QWidget;

namespace hl {

class ProviderContainer;

namespace richtext {
class RichTextEditor;
}

// A stored note document in the rich-text editor, read-only, drawn with a viewer's embed builders.
// The editor owns its controller, so closing the viewer disposes both.
richtext::RichTextEditor *readOnlyNoteEditor(ProviderContainer &providers, const QJsonArray &content,
                                             richtext::EmbedBuilders builders, QWidget *parent);

} // namespace hl
