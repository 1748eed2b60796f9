/*
 * Builds a shown editor window around a parsed document and gives tests the means to move the
 * caret and compare results. Stored content and the edited document go through the same printing,
 * so differences in their JSON layout do not matter.
 */
#include "editor_fixture.h"

#include "document/document_reader.h"
#include "document_positions.h"
#include "ui/richtext/embed_builder_sets.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QVBoxLayout>

namespace hl::test {

EditorFixture::EditorFixture(const QByteArray &content, richtext::EmbedBuilders builders,
                             std::shared_ptr<richtext::ImageStore> images)
{
    // Only these default builders record taps; a test that passes its own gets none in the list.
    if (builders.isEmpty()) {
        builders = richtext::noteEditorBuilders(
            {.onNoteLinkTap = [this](const QString &name) { taps << QStringLiteral("note:") + name; },
             .onCanvasLinkTap = [this](const QString &name) { taps << QStringLiteral("canvas:") + name; },
             .onPdfLinkTap =
                 [this](const QString &name) {
                     taps << QStringLiteral("pdf:") + name;
                 }});
    }
    controller.setDocument(parsed(content));
    editor = new richtext::RichTextEditor(&controller, builders, std::move(images), &window);
    editor->setSpaceShortcuts(richtext::noteSpaceShortcuts());
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor);
    window.resize(700, 500);
    window.show();
    // The result is kept for the test to check, as the constructor goes on either way.
    exposed = QTest::qWaitForWindowExposed(&window);
    editor->setFocus();
}

QString EditorFixture::printedDocument() const
{
    return printed(controller.document());
}

document::NoteDocument EditorFixture::parsed(const QByteArray &content)
{
    return document::readDocument(QJsonDocument::fromJson(content).array()).document;
}

QString EditorFixture::canonical(const QByteArray &content)
{
    return printed(parsed(content));
}

void EditorFixture::placeCaret(int position)
{
    // A selection whose two ends are equal is a caret.
    controller.updateSelection(position, position);
}

} // namespace hl::test
