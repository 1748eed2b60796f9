#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace hl {

class CodeCellOutput;
class PythonCodeEditor;
struct CodeCell;

// One cell of the script editor: its title, last run, Run and Delete buttons, its code and its result.
class CodeCellCard : public QWidget
{
    Q_OBJECT
public:
    explicit CodeCellCard(QWidget *parent = nullptr);

    // Shows the cell at its 1-based position; the code field is set only when it differs, so the
    // caret of the user's typing stays where it is.
    void showCell(const CodeCell &cell, int number, bool canDelete);
    PythonCodeEditor *editor() const { return m_editor; }
    QLabel *grip() const { return m_grip; }

Q_SIGNALS:
    void runRequested();
    void deleteRequested();
    void codeEdited(const QString &code);
    // The grip was pressed, dragged and let go: global positions of the pointer.
    void gripMoved(const QPoint &globalPosition);
    void gripReleased(const QPoint &globalPosition);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_grip;
    QLabel *m_title;
    QLabel *m_lastRun;
    QToolButton *m_run;
    QToolButton *m_delete;
    PythonCodeEditor *m_editor;
    CodeCellOutput *m_output;
    bool m_dragging = false;
};

} // namespace hl
