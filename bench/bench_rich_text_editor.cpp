// A long note in the rich-text editor: about 1 MB of text in 20,000 lines of mixed formatting with 200
// embeds. Each figure is measured beside the same text in a plain QTextEdit (setPlainText), the floor
// of what the text layer costs. Both editors are shown, so loading and typing include the layout and
// the repaint that follow; typing is one key press at the middle of the note, end to end. A long
// note shows its first screen while the rest loads on a worker thread: loading is measured to that
// first paint and, apart, to the whole note painted.
#include "document/document_reader.h"
#include "ui/richtext/embed_builder_sets.h"
#include "ui/richtext/rich_text_controller.h"
#include "ui/richtext/rich_text_editor.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QTextEdit>

#include <benchmark/benchmark.h>

namespace {

using hl::document::NoteDocument;

constexpr int kLines = 20000;
constexpr int kEmbedEvery = kLines / 200;

QJsonObject insert(const QJsonValue &value, const QJsonObject &attributes = {})
{
    QJsonObject operation{{QStringLiteral("insert"), value}};
    if (!attributes.isEmpty())
        operation.insert(QStringLiteral("attributes"), attributes);
    return operation;
}

NoteDocument longNote()
{
    static const NoteDocument note = [] {
        QJsonArray operations;
        const QJsonObject bold{{QStringLiteral("bold"), true}};
        const QJsonObject italicRed{{QStringLiteral("italic"), true},
                                    {QStringLiteral("color"), QStringLiteral("#f44336")}};
        for (int line = 0; line < kLines; ++line) {
            operations.append(
                insert(QStringLiteral("회의 %1: the plan for ").arg(line, 5, 10, QLatin1Char('0'))));
            operations.append(insert(QStringLiteral("next quarter "), bold));
            operations.append(insert(QStringLiteral("and its budget."), italicRed));
            if (line % kEmbedEvery == 0) {
                const QJsonObject embed =
                    line % (2 * kEmbedEvery) == 0
                        ? QJsonObject{{QStringLiteral("noteLink"), QStringLiteral("Plan")}}
                        : QJsonObject{{QStringLiteral("image"), QStringLiteral("https://img.test/a.png")}};
                operations.append(insert(embed));
            }
            QJsonObject lineAttributes;
            if (line % 10 == 0)
                lineAttributes.insert(QStringLiteral("header"), 2);
            else if (line % 7 == 0)
                lineAttributes.insert(QStringLiteral("list"), QStringLiteral("bullet"));
            else if (line % 13 == 0)
                lineAttributes.insert(QStringLiteral("list"), QStringLiteral("checked"));
            operations.append(insert(QStringLiteral("\n"), lineAttributes));
        }
        return hl::document::readDocument(operations).document;
    }();
    return note;
}

// The rich-text editor, shown.
struct RichEditor
{
    RichEditor() : editor(&controller, hl::richtext::noteEditorBuilders({}), nullptr)
    {
        editor.resize(900, 700);
        editor.show();
        QApplication::processEvents();
    }

    hl::richtext::RichTextController controller;
    hl::richtext::RichTextEditor editor;
};

// A plain QTextEdit, shown.
struct PlainEditor
{
    PlainEditor()
    {
        editor.resize(900, 700);
        editor.show();
        QApplication::processEvents();
    }

    QTextEdit editor;
};

void typeOneCharacter(QWidget *target)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(target, &release);
    QApplication::processEvents();
}

// Opening the note until its first screen is painted; the rest of it is still loading then.
void BM_LoadNote_RichTextEditor(benchmark::State &state)
{
    const NoteDocument note = longNote();
    RichEditor rich;
    for (auto _ : state) {
        rich.controller.setDocument(note);
        rich.editor.repaint();
        state.PauseTiming();
        rich.controller.finishLoading();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["characters"] = double(rich.controller.length());
}

// Opening the note until all of it is in the editor and painted.
void BM_LoadWholeNote_RichTextEditor(benchmark::State &state)
{
    const NoteDocument note = longNote();
    RichEditor rich;
    for (auto _ : state) {
        rich.controller.setDocument(note);
        rich.editor.repaint();
        rich.controller.finishLoading();
        rich.editor.repaint();
    }
}

// The document alone, with no editor showing it: what the mapping itself costs.
void BM_LoadNote_ControllerOnly(benchmark::State &state)
{
    const NoteDocument note = longNote();
    hl::richtext::RichTextController controller;
    for (auto _ : state) {
        controller.setDocument(note);
        controller.finishLoading();
    }
}

void BM_LoadNote_PlainTextEdit(benchmark::State &state)
{
    const QString text = longNote().plainText();
    PlainEditor plain;
    for (auto _ : state) {
        plain.editor.setPlainText(text);
        QApplication::processEvents();
    }
    state.counters["characters"] = double(text.size());
}

void BM_ReadBack_RichTextEditor(benchmark::State &state)
{
    RichEditor rich;
    rich.controller.setDocument(longNote());
    rich.controller.finishLoading();
    for (auto _ : state)
        benchmark::DoNotOptimize(rich.controller.document());
}

void BM_ReadBack_PlainTextEdit(benchmark::State &state)
{
    PlainEditor plain;
    plain.editor.setPlainText(longNote().plainText());
    for (auto _ : state)
        benchmark::DoNotOptimize(plain.editor.toPlainText());
}

void BM_TypeCharacter_RichTextEditor(benchmark::State &state)
{
    RichEditor rich;
    rich.controller.setDocument(longNote());
    const int middle = rich.controller.length() / 2;
    rich.controller.updateSelection(middle, middle);
    rich.editor.setFocus();
    QApplication::processEvents();
    for (auto _ : state)
        typeOneCharacter(&rich.editor);
}

void BM_TypeCharacter_PlainTextEdit(benchmark::State &state)
{
    PlainEditor plain;
    plain.editor.setPlainText(longNote().plainText());
    QTextCursor cursor = plain.editor.textCursor();
    cursor.setPosition(plain.editor.document()->characterCount() / 2);
    plain.editor.setTextCursor(cursor);
    plain.editor.setFocus();
    QApplication::processEvents();
    for (auto _ : state)
        typeOneCharacter(&plain.editor);
}

} // namespace

BENCHMARK(BM_LoadNote_RichTextEditor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWholeNote_RichTextEditor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadNote_ControllerOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadNote_PlainTextEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBack_RichTextEditor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBack_PlainTextEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeCharacter_RichTextEditor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeCharacter_PlainTextEdit)->Unit(benchmark::kMillisecond);
