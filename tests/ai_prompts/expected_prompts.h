#pragma once

#include <QString>

// The prompt texts the builders must produce for the fixtures of tst_prompt_builders.cpp, written out
// whole so that a missing line, blank or line feed shows.
namespace expected {

QString geminiRankingPromptSystem();
QString geminiRankingPromptHuman();
QString defaultRankingPromptSystem();
QString claudeRankingPromptSystem();
QString claudeRankingPromptHuman();
QString geminiAnswerPromptSystem();
QString geminiAnswerPromptHuman();
QString defaultAnswerPromptSystem();
QString claudeAnswerPromptSystem();
QString claudeAnswerPromptHuman();
QString keywordPromptSystem();
// The single-strategy example keeps a blank after its comma.
QString geminiDecompositionPromptSystem();
QString claudeDecompositionPromptSystem();
QString defaultDecompositionPromptSystem();

} // namespace expected
