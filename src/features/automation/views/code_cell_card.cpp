/*
 * Shows one script cell and reports what the user does with it, without changing the cell itself.
 * State comes in through showCell(), which can be called again after each change; clicks, edits
 * and grip drags go out as signals. The grip is a plain label, so its mouse events are caught by
 * an event filter that tracks one drag from press to release.
 */
#include "features/automation/views/code_cell_card.h"

#include "features/automation/models/code_cell.h"
#include "features/automation/views/code_cell_output.h"
#include "features/automation/views/python_code_editor.h"
#include "ui/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

CodeCellCard::CodeCellCard(QWidget *parent)
    : QWidget(parent)
    , m_grip(new QLabel(this))
    , m_title(new QLabel(this))
    , m_lastRun(new QLabel(this))
    , m_run(new QToolButton(this))
    , m_delete(new QToolButton(this))
    , m_editor(PythonCodeEditor::create(this))
    , m_output(new CodeCellOutput(this))
{
    // Without this attribute a QWidget subclass does not paint the background and border of its
    // style sheet.
    setAttribute(Qt::WA_StyledBackground);
    // Style sheets write the "::" of a namespace as "--", so this selector matches
    // hl::CodeCellCard and must follow a rename of the class or namespace.
    setStyleSheet(
        QStringLiteral("hl--CodeCellCard { background: %1; border: 1px solid %2; border-radius: 8px; }"
                       "QLabel, QToolButton { color: %3; }")
            .arg(theme::editorCard.name(), theme::editorBorder.name(), theme::editorText.name()));
    m_grip->setObjectName(QStringLiteral("cellGrip"));
    m_grip->setText(QStringLiteral("⠿"));
    m_grip->setToolTip(QStringLiteral("Drag to move this cell"));
    m_grip->setCursor(Qt::OpenHandCursor);
    m_grip->installEventFilter(this);
    m_run->setObjectName(QStringLiteral("runCell"));
    m_run->setText(QStringLiteral("▶"));
    m_run->setToolTip(QStringLiteral("Run Cell"));
    m_delete->setObjectName(QStringLiteral("deleteCell"));
    m_delete->setText(QStringLiteral("✕"));
    m_delete->setToolTip(QStringLiteral("Delete Cell"));
    m_lastRun->setObjectName(QStringLiteral("lastRun"));
    connect(m_run, &QToolButton::clicked, this, &CodeCellCard::runRequested);
    connect(m_delete, &QToolButton::clicked, this, &CodeCellCard::deleteRequested);
    connect(m_editor, &PythonCodeEditor::edited, this, &CodeCellCard::codeEdited);

    auto *header = new QHBoxLayout;
    header->addWidget(m_grip);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_lastRun);
    header->addWidget(m_run);
    header->addWidget(m_delete);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 12);
    layout->addLayout(header);
    layout->addWidget(m_editor);
    layout->addWidget(m_output);
}

void CodeCellCard::showCell(const CodeCell &cell, int number, bool canDelete)
{
    // The object name counts from 0 and the title from 1: the first cell is "cell_0" and reads
    // "Cell 1".
    setObjectName(QStringLiteral("cell_%1").arg(number - 1));
    m_title->setText(QStringLiteral("Cell %1").arg(number));
    m_lastRun->setText(cell.lastRun
                           ? QStringLiteral("Last run: ") + cell.lastRun->toString(QStringLiteral("HH:mm:ss"))
                           : QString());
    // A running cell cannot be started again until showCell() is called with isExecuting false.
    m_run->setEnabled(!cell.isExecuting);
    m_run->setText(cell.isExecuting ? QStringLiteral("…") : QStringLiteral("▶"));
    m_delete->setEnabled(canDelete);
    if (m_editor->text() != cell.code)
        m_editor->setText(cell.code);
    // A missing output or error becomes an empty string, and with both blank the result box hides
    // itself.
    m_output->setResult(cell.output.value_or(QString()), cell.error.value_or(QString()), number);
}

bool CodeCellCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_grip)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Other buttons start no drag; their events go on to the label as usual.
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            break;
        m_dragging = true;
        m_grip->setCursor(Qt::ClosedHandCursor);
        return true;
    case QEvent::MouseMove:
        // Moves count only after a left press on the grip, so dragging with another button sends
        // no signal.
        if (!m_dragging)
            break;
        // Global positions stay meaningful while the card itself is moved, which would shift
        // positions local to the grip.
        Q_EMIT gripMoved(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonRelease: {
        // Letting go of another button during a drag leaves the drag running.
        if (!m_dragging || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            break;
        m_dragging = false;
        m_grip->setCursor(Qt::OpenHandCursor);
        // Last: the receiver may move this card.
        Q_EMIT gripReleased(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace hl

#include "moc_code_cell_card.cpp"
