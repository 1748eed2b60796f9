#pragma once

#include <QWidget>

namespace hl {

// The code field of a script cell: Python highlighting in the editor's dark colours, line numbers,
// and a height that follows the code between 120 and 1000 pixels.
// The field is QScintilla's (with Qt Print Support), which the module hearthloom-code-editor holds:
// it is loaded when the first cell is made, so that a start that shows no script pays nothing for it.
class PythonCodeEditor : public QWidget
{
    Q_OBJECT
public:
    // Made by the module, loaded here the first time; throws the message the user sees when it cannot be.
    static PythonCodeEditor *create(QWidget *parent = nullptr);

    // How the module's code hands over its maker, whether loaded or linked into the program that
    // uses it (a test).
    using Maker = PythonCodeEditor *(*)(QWidget *parent);
    static bool provideMaker(Maker maker);

    virtual QString text() const = 0;
    // Shows `text` without reporting it as an edit.
    virtual void setText(const QString &text) = 0;
    // The field that takes the keyboard.
    virtual QWidget *field() const = 0;

Q_SIGNALS:
    // Every edit of the user's, with the whole text.
    void edited(const QString &text);

protected:
    explicit PythonCodeEditor(QWidget *parent);
};

} // namespace hl
