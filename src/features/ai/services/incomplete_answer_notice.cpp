/*
 * Builds the Korean warning that marks a cut-off answer, choosing the sentence by reason and
 * closing it with the same "not a complete answer" ending.
 */
#include "features/ai/services/incomplete_answer_notice.h"

namespace hl {

namespace {

QString notWhole(const QString &what)
{
    return QStringLiteral("⚠️ ") + what + QStringLiteral(" 완전한 답변이 아닙니다.");
}

} // namespace

QString IncompleteAnswerNotice::text(llm::IncompleteAnswerException::Reason reason,
                                     const QString &providerReason)
{
    using Reason = llm::IncompleteAnswerException::Reason;
    switch (reason) {
    case Reason::OutputLimit:
        return notWhole(QStringLiteral("답변이 모델의 출력 길이 한도에 도달해 중간에 끊겼습니다."));
    case Reason::Stopped:
        return notWhole(
            QStringLiteral("모델 제공자가 답변을 중간에 멈췄습니다 (사유: %1).").arg(providerReason));
    // Leaves the switch for the shared return below, so a value matching no case gets this wording
    // too.
    case Reason::StreamEnded:
        break;
    }
    return notWhole(QStringLiteral("답변 스트림이 끝 표시 없이 끊겼습니다."));
}

QString IncompleteAnswerNotice::appendedTo(const QString &answer, const llm::IncompleteAnswerException &error)
{
    const QString notice = text(error.reason(), error.providerReason());
    // Without any answer text the notice stands alone, with no blank lines before it.
    return answer.isEmpty() ? notice : answer + QStringLiteral("\n\n") + notice;
}

} // namespace hl
