#pragma once

#include "document/note_document.h"
#include "ui/richtext/embed_builder.h"
#include "ui/richtext/image_store.h"
#include "ui/richtext/rich_text_controller.h"
#include "ui/richtext/rich_text_editor.h"

#include <QByteArray>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace hl::test {

// A shown notes editor over a controller, with the notes screen's builders and shortcuts, recording
// the link taps it gets.
struct EditorFixture
{
    explicit EditorFixture(const QByteArray &content, richtext::EmbedBuilders builders = {},
                           std::shared_ptr<richtext::ImageStore> images = nullptr);

    // The document read back, printed with sorted keys.
    QString printedDocument() const;
    // A stored document printed the same way.
    static QString canonical(const QByteArray &content);
    static document::NoteDocument parsed(const QByteArray &content);
    void placeCaret(int position);

    // The controller outlives the window that shows it.
    richtext::RichTextController controller;
    QWidget window;
    richtext::RichTextEditor *editor = nullptr;
    QStringList taps;
    bool exposed = false;
};

} // namespace hl::test
