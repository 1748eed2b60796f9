#include "features/automation/views/markdown_description_editor.h"

#include "ui/glyph.h"
#include "ui/line_height.h"
#include "ui/markdown_view.h"
#include "ui/theme_colors.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace hl {

namespace {

// The strings are UTF-8 literals that buildToolbar converts. A null placeholder marks a syntax
// inserted as it stands.
struct ToolbarButton
{
    const char *label;
    const char *icon;
    const char *syntax;
    const char *placeholder;
};

// A syntax that must begin a line starts with a line break, so it works with the caret in the
// middle of one.
const std::array<ToolbarButton, 11> toolbarButtons{{
    {"Heading", "H", "\n# {}", "heading"},
    {"Bold", "B", "**{}**", "bold text"},
    {"Italic", "I", "*{}*", "italic text"},
    {"Inline Code", "<>", "`{}`", "code"},
    {"Bullet List", "•", "\n- {}", "list item"},
    {"Numbered List", "1.", "\n1. {}", "list item"},
    {"Link", "🔗", "[{}](url)", "link text"},
    {"Code Block", "{ }", "\n```python\n{}\n```", "code here"},
    {"Quote", "❝", "\n> {}", "quote text"},
    {"Table", "▦", "\n| Header 1 | Header 2 |\n|----------|----------|\n| Cell 1   | Cell 2   |\n", nullptr},
    {"Divider", "―", "\n--- ", nullptr},
}};

const QString emptyPreview = QStringLiteral("> Start writing to see preview...");
constexpr int editorLineHeight = 140;

} // namespace

// Serves twice: as the editor's placeholder and as the preview until the first edit.
const QString MarkdownDescriptionEditor::exampleText =
    QStringLiteral("# 💡 Description Example\n"
                   "\n"
                   "## What does this script do?\n"
                   "Describe the main purpose of your script here.\n"
                   "\n"
                   "## Usage\n"
                   "- Step 1: ...\n"
                   "- Step 2: ...\n"
                   "\n"
                   "## Requirements\n"
                   "- Python packages: `pandas`, `numpy`\n"
                   "- Files: Specify any required input files\n"
                   "\n"
                   "## Examples\n"
                   "```python\n"
                   "# Example code snippet\n"
                   "import pandas as pd\n"
                   "import numpy as np\n"
                   "\n"
                   "def main():\n"
                   "    print(\"Hello, World!\")\n"
                   "    \n"
                   "if __name__ == \"__main__\":\n"
                   "    main()\n"
                   "```\n"
                   "\n"
                   "## Notes\n"
                   "Any additional notes or warnings.\n"
                   "\n"
                   "## Version History\n"
                   "- v1.0: Initial version\n");

// buildToolbar() runs among the initialisers, when m_editor may not exist yet; it may only capture
// `this` for later clicks, not use the editor.
MarkdownDescriptionEditor::MarkdownDescriptionEditor(QWidget *parent)
    : QWidget(parent)
    , m_tabs(new QTabWidget(this))
    , m_toolbar(buildToolbar())
    , m_editor(new QTextEdit(this))
    , m_preview(new MarkdownView(this))
{
    setObjectName(QStringLiteral("markdownDescriptionEditor"));
    setFixedHeight(450);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#markdownDescriptionEditor { border: 1px solid %1; border-radius: 8px; }")
                      .arg(theme::strongBorder.name()));

    m_editor->setObjectName(QStringLiteral("descriptionText"));
    m_editor->setPlaceholderText(exampleText);
    m_editor->setToolTip(QStringLiteral("Write your description in Markdown..."));
    // Pasted formatting is dropped, so what the editor shows is what text() returns.
    m_editor->setAcceptRichText(false);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(14);
    m_editor->setFont(mono);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setStyleSheet(QStringLiteral("QTextEdit { background: %1; color: %2; }")
                                .arg(theme::editorPanel.name(), theme::editorText.name()));
    // Done before textChanged is connected below, so this formatting cannot set m_edited.
    setProportionalLineHeight(*m_editor->document(), editorLineHeight);
    m_editor->installEventFilter(this);
    m_preview->setObjectName(QStringLiteral("descriptionPreview"));

    auto *editPage = new QWidget;
    auto *editLayout = new QVBoxLayout(editPage);
    editLayout->setContentsMargins(0, 0, 0, 0);
    editLayout->setSpacing(0);
    editLayout->addWidget(m_toolbar);
    editLayout->addWidget(m_editor, 1);
    m_tabs->setObjectName(QStringLiteral("descriptionTabs"));
    m_tabs->addTab(editPage, glyphIcon(Glyph::Pencil, theme::text), QStringLiteral("Edit"));
    m_tabs->addTab(m_preview, glyphIcon(Glyph::Eye, theme::text), QStringLiteral("Preview"));
    m_tabs->setTabToolTip(0, QStringLiteral("Edit"));
    m_tabs->setTabToolTip(1, QStringLiteral("Preview"));
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // Index 1 is the preview because it is added second; the tooltips rely on the same order.
        if (index == 1)
            showPreview();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_tabs);

    connect(m_editor, &QTextEdit::textChanged, this, [this] {
        // Stays set when the text is deleted again, which is how showPreview tells a cleared
        // description from an untouched one.
        m_edited = true;
        Q_EMIT changed(text());
    });
    connect(m_editor, &QTextEdit::cursorPositionChanged, this, [this] {
        m_hadCaret = true;
        Q_EMIT changed(text());
    });
    connect(m_editor, &QTextEdit::selectionChanged, this, [this] { Q_EMIT changed(text()); });
    showPreview();
}

QString MarkdownDescriptionEditor::text() const
{
    return m_editor->toPlainText();
}

bool MarkdownDescriptionEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Focus alone counts as placing the caret: at offset 0 it need not move, so
    // cursorPositionChanged might not come. The event is passed on to the base class.
    if (watched == m_editor && event->type() == QEvent::FocusIn)
        m_hadCaret = true;
    return QWidget::eventFilter(watched, event);
}

QWidget *MarkdownDescriptionEditor::buildToolbar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("markdownToolbar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    for (const ToolbarButton &button : toolbarButtons) {
        auto *tool = new QToolButton(bar);
        const QString label = QString::fromUtf8(button.label);
        tool->setObjectName(label);
        tool->setText(QString::fromUtf8(button.icon));
        tool->setToolTip(label);
        tool->setAutoRaise(true);
        const QString syntax = QString::fromUtf8(button.syntax);
        const QString placeholder = button.placeholder ? QString::fromUtf8(button.placeholder) : QString();
        connect(tool, &QToolButton::clicked, this,
                [this, syntax, placeholder] { _insertMarkdownSyntax(syntax, placeholder); });
        row->addWidget(tool);
    }
    row->addStretch(1);
    return bar;
}

// Returns the new text and the caret position just after the insertion. For "ab cd", offset 3,
// "**{}**" and "bold text", the 13 characters "**bold text**" give "ab **bold text**cd" and caret
// 16. The offset is clamped to the text, and an empty placeholder leaves the syntax unchanged.
MarkdownInsertion MarkdownDescriptionEditor::insertedAt(const QString &text, int offset,
                                                        const QString &syntax, const QString &placeholder)
{
    const int at = std::clamp(offset, 0, int(text.size()));
    QString inserted = syntax;
    if (!placeholder.isEmpty())
        inserted.replace(QStringLiteral("{}"), placeholder);
    return {text.left(at) + inserted + text.mid(at), at + int(inserted.size())};
}

void MarkdownDescriptionEditor::_insertMarkdownSyntax(const QString &syntax, const QString &placeholder)
{
    const QString current = text();
    // Until the caret has been placed, the insertion goes to the end of the text. A selection is
    // neither wrapped nor replaced: the syntax goes in before it.
    const int offset = m_hadCaret ? m_editor->textCursor().selectionStart() : int(current.size());
    const MarkdownInsertion insertion = insertedAt(current, offset, syntax, placeholder);
    // Replaces the whole document, which clears the undo history, the line height and the caret
    // position; the last two are set again below.
    m_editor->setPlainText(insertion.text);
    setProportionalLineHeight(*m_editor->document(), editorLineHeight);
    QTextCursor cursor = m_editor->textCursor();
    cursor.setPosition(insertion.caret);
    m_editor->setTextCursor(cursor);
    m_editor->setFocus();
}

// Only a text of length 0 counts as empty; one of spaces is rendered as it is.
void MarkdownDescriptionEditor::showPreview()
{
    const QString current = text();
    if (current.isEmpty())
        m_preview->setMarkdownText(m_edited ? emptyPreview : exampleText);
    else
        m_preview->setMarkdownText(current);
}

} // namespace hl

#include "moc_markdown_description_editor.cpp"
