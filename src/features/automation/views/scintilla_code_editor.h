#pragma once

#include "features/automation/views/python_code_editor.h"

class QsciScintilla;

namespace hl {

// The code field on QScintilla's editor, with Python's lexer.
class ScintillaCodeEditor : public PythonCodeEditor
{
    Q_OBJECT
public:
    explicit ScintillaCodeEditor(QWidget *parent = nullptr);

    QString text() const override;
    void setText(const QString &text) override;
    QWidget *field() const override;

private:
    void fitHeight();

    QsciScintilla *m_field;
    bool m_settingText = false;
};

} // namespace hl
