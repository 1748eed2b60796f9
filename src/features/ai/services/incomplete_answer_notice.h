#pragma once

#include "llm/incomplete_answer_exception.h"

#include <QString>

namespace hl {

// What the user is told about an answer that was not finished, so that part of an answer is never
// shown or kept as if it were the whole.
class IncompleteAnswerNotice
{
public:
    IncompleteAnswerNotice() = delete;

    // The notice for one reason; `providerReason` is named for a stopped answer.
    static QString text(llm::IncompleteAnswerException::Reason reason, const QString &providerReason = {});
    // The answer so far with the notice after it, set apart by an empty line.
    static QString appendedTo(const QString &answer, const llm::IncompleteAnswerException &error);
};

} // namespace hl
