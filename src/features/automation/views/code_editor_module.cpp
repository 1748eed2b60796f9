// The entry of the code editor module (hearthloom-code-editor): the program loads it when the first
// script cell is made, so that QScintilla and Qt Print Support stay out of every start that shows none.
#include "features/automation/views/scintilla_code_editor.h"

extern "C" Q_DECL_EXPORT hl::PythonCodeEditor *hl_createPythonCodeEditor(QWidget *parent)
{
    return new hl::ScintillaCodeEditor(parent);
}

namespace {

// A program that links these objects instead of loading the module (a test) has its maker from the
// start.
[[maybe_unused]] const bool makerProvided = hl::PythonCodeEditor::provideMaker(&hl_createPythonCodeEditor);

} // namespace
