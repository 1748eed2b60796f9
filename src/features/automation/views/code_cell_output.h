#pragma once

#include <QWidget>

class QLabel;
class QTextEdit;

namespace hl {

// The result box under a cell: its error when there is one, else its output, with a button that
// copies the shown text.
class CodeCellOutput : public QWidget
{
    Q_OBJECT
public:
    explicit CodeCellOutput(QWidget *parent = nullptr);

    // Hidden when both are blank.
    void setResult(const QString &output, const QString &error, int cellNumber);
    QString shownText() const;

private:
    void copy();

    QLabel *m_title;
    QTextEdit *m_text;
};

} // namespace hl
