#include "features/automation/views/python_code_editor.h"

#include "ui/loadable_module.h"

namespace hl {

namespace {

const QString moduleFileName = QStringLiteral("hearthloom-code-editor.so");

// Constant-initialised, so that a maker handed over while statics are being set up is never lost.
PythonCodeEditor::Maker maker = nullptr;

} // namespace

PythonCodeEditor::PythonCodeEditor(QWidget *parent) : QWidget(parent)
{
}

bool PythonCodeEditor::provideMaker(Maker provided)
{
    maker = provided;
    return true;
}

PythonCodeEditor *PythonCodeEditor::create(QWidget *parent)
{
    if (!maker) {
        // Stays loaded to the end: its editors live as long as their cells.
        static LoadableModule module(
            LoadableModule::locate(moduleFileName, QStringLiteral(HL_CODE_EDITOR_MODULE_DIR)),
            QStringLiteral("코드 편집기를 불러오지 못했습니다."));
        maker =
            reinterpret_cast<Maker>(module.entry("hl_createPythonCodeEditor", QStringLiteral("code editor")));
    }
    return maker(parent);
}

} // namespace hl

#include "moc_python_code_editor.cpp"
