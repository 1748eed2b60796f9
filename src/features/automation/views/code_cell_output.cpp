/*
 * Shows the result of a cell's last run as a titled, coloured box that takes no room while there
 * is nothing to show. setResult() picks the error over the output, then sets title, colours and
 * text together before showing the box. Copying reads the text back from the view, so the
 * clipboard gets what is on screen.
 */
#include "features/automation/views/code_cell_output.h"

#include "ui/glyph.h"
#include "ui/line_height.h"
#include "ui/message_bar.h"
#include "ui/theme_colors.h"
#include "ui/theme_style.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

namespace {

// In pixels, title row included; longer text scrolls inside the text view.
constexpr int maximumBoxHeight = 250;

} // namespace

CodeCellOutput::CodeCellOutput(QWidget *parent)
    : QWidget(parent), m_title(new QLabel(this)), m_text(new QTextEdit(this))
{
    // The style sheet in setResult() selects by this name and by the header's, so they must change
    // together.
    setObjectName(QStringLiteral("cellOutput"));
    setMaximumHeight(maximumBoxHeight);
    auto *copyButton = new QToolButton(this);
    copyButton->setIcon(glyphIcon(Glyph::Copy, theme::editorText));
    copyButton->setToolTip(QStringLiteral("Copy to clipboard"));
    copyButton->setObjectName(QStringLiteral("copyOutput"));
    connect(copyButton, &QToolButton::clicked, this, &CodeCellOutput::copy);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("cellOutputHeader"));
    // The header is a plain widget and needs this to paint the tint that setResult() gives it.
    header->setAttribute(Qt::WA_StyledBackground);
    auto *titleRow = new QHBoxLayout(header);
    titleRow->setContentsMargins(8, 2, 4, 2);
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(copyButton);
    m_text->setObjectName(QStringLiteral("cellOutputText"));
    m_text->setReadOnly(true);
    m_text->setFrameShape(QFrame::NoFrame);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    m_text->setFont(mono);
    auto *layout = new QVBoxLayout(this);
    // One pixel on each side keeps the children from covering the box's border.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(m_text);
    setAttribute(Qt::WA_StyledBackground);
    // A new box has no result yet; setResult() shows it.
    hide();
}

void CodeCellOutput::setResult(const QString &output, const QString &error, int cellNumber)
{
    // An error of only spaces or line breaks counts as none: with error "\n" and output "42", the
    // box shows "42" as an output.
    const bool isError = !error.trimmed().isEmpty();
    const QString shown = isError ? error : output;
    if (shown.trimmed().isEmpty()) {
        hide();
        // Clearing keeps shownText() from returning the previous result while the box is hidden.
        m_text->clear();
        return;
    }
    m_title->setText(QStringLiteral("Cell %1 %2")
                         .arg(cellNumber)
                         .arg(isError ? QStringLiteral("Error") : QStringLiteral("Output")));
    // Red for an error, green for an output: the border, the header's tint, the title, the text.
    setStyleSheet(theme::styleSheet(
        QStringLiteral(
            "#cellOutput { background: %1; border: 1px solid %2; border-radius: 8px; }"
            "#cellOutputHeader { background: %3; border-top-left-radius: 8px;"
            " border-top-right-radius: 8px; }"
            "#cellOutputHeader QLabel, #cellOutputHeader QToolButton { color: %4; font-weight: bold;"
            " border: none; }"
            "QTextEdit { background: transparent; color: %5; padding: 4px; }"),
        {theme::cellOutputBox, isError ? theme::cellErrorBorder : theme::cellOutputBorder,
         isError ? theme::cellErrorHeader : theme::cellOutputHeader,
         isError ? theme::cellErrorTitle : theme::cellOutputTitle,
         isError ? theme::cellErrorText : theme::textOnDark}));
    // Set as plain text, so markup in a script's output appears as written. This replaces the
    // document's content, which is why the line height is applied afterwards, for each result.
    m_text->setPlainText(shown);
    setProportionalLineHeight(*m_text->document(), 140);
    show();
}

QString CodeCellOutput::shownText() const
{
    return m_text->toPlainText();
}

void CodeCellOutput::copy()
{
    QGuiApplication::clipboard()->setText(shownText());
    MessageBarOptions options;
    options.duration = std::chrono::seconds(1);
    showMessageBar(this, QStringLiteral("Copied to clipboard"), options);
}

} // namespace hl

#include "moc_code_cell_output.cpp"
