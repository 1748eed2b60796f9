/*
 * Holds the refusal texts and hands the message to AppException, while the backend's answer is
 * kept separately here.
 */
#include "features/board/models/post_gone_error.h"

namespace hl {

const QString PostGoneError::commentRefusedText =
    QStringLiteral("게시글이 삭제되어 댓글을 남길 수 없습니다.");
const QString PostGoneError::replyRefusedText = QStringLiteral("댓글이 삭제되어 답글을 남길 수 없습니다.");

PostGoneError::PostGoneError(QString message, QString detail)
    : AppException(std::move(message)), m_detail(std::move(detail))
{
}

} // namespace hl
