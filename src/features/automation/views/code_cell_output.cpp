#include "features/automation/views/code_cell_output.h"

#include "ui/message_bar.h"
#include "ui/theme_colors.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

namespace {

constexpr int maximumBoxHeight = 250;

} // namespace

CodeCellOutput::CodeCellOutput(QWidget *parent)
    : QWidget(parent), m_title(new QLabel(this)), m_text(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("cellOutput"));
    setMaximumHeight(maximumBoxHeight);
    auto *copyButton = new QToolButton(this);
    copyButton->setText(QStringLiteral("⧉"));
    copyButton->setToolTip(QStringLiteral("Copy to clipboard"));
    copyButton->setObjectName(QStringLiteral("copyOutput"));
    connect(copyButton, &QToolButton::clicked, this, &CodeCellOutput::copy);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(copyButton);
    m_text->setReadOnly(true);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addLayout(titleRow);
    layout->addWidget(m_text);
    m_title->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(theme::editorText.name()));
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; }")
                              .arg(theme::codeBackground.name(), theme::codeText.name()));
    hide();
}

void CodeCellOutput::setResult(const QString &output, const QString &error, int cellNumber)
{
    const bool isError = !error.trimmed().isEmpty();
    const QString shown = isError ? error : output;
    if (shown.trimmed().isEmpty()) {
        hide();
        m_text->clear();
        return;
    }
    m_title->setText(QStringLiteral("Cell %1 %2")
                         .arg(cellNumber)
                         .arg(isError ? QStringLiteral("Error") : QStringLiteral("Output")));
    m_title->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;")
                               .arg((isError ? theme::sessionInactive : theme::sessionActive).name()));
    m_text->setPlainText(shown);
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
