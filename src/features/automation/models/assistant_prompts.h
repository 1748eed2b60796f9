#pragma once

#include "features/automation/models/code_cell.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace hl {

// What the assistant's coding prompt describes of the cell editor.
struct AssistantEditorState
{
    bool isSessionActive = false;
    std::optional<QString> lastError;
    QList<CodeCell> cells;
};

// The prompts of the coding assistant and the text it shows of an answer.
class AssistantPrompts
{
public:
    // The system prompt of the coding mode: the fixed texts around the editor's state and cells.
    static QString buildSystemPrompt(const AssistantEditorState &editor);
    // The cells that hold code, with their status, last output or error; empty without cells.
    static QString buildExecutionContext(const QList<CodeCell> &cells);
    // The answer without its action blocks, trimmed, with runs of blank lines reduced to one.
    static QString extractUserResponse(const QString &answer);
    // The system prompt of a space search that found `hits` (merged rows, best first).
    static QString spaceResearchPrompt(const QString &question, const QList<QJsonObject> &hits);
    // The drawer's notice of one run reported by the editor; `cellIndex` -1 is code of no cell.
    static QString executionNotice(int cellIndex, const std::optional<QString> &output,
                                   const std::optional<QString> &error, const QString &code);

    static QString codingIntro();
    static QString responseFormat();
    static QString closingNotes();
    static QString spaceExpertise();

    static constexpr int maxSpaceHits = 15;
};

} // namespace hl
