#pragma once

#include <QWidget>

class QsciScintilla;

namespace hl {

// The code field of a script cell: Python highlighting in the editor's dark colours, line numbers,
// and a height that follows the code between 120 and 1000 pixels.
class PythonCodeEditor : public QWidget
{
    Q_OBJECT
public:
    explicit PythonCodeEditor(QWidget *parent = nullptr);

    QString text() const;
    // Shows `text` without reporting it as an edit.
    void setText(const QString &text);
    // The field that takes the keyboard.
    QWidget *field() const;

Q_SIGNALS:
    // Every edit of the user's, with the whole text.
    void edited(const QString &text);

private:
    void fitHeight();

    QsciScintilla *m_field;
    bool m_settingText = false;
};

} // namespace hl
