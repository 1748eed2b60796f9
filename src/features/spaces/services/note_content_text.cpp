/*
 * Renders a note's stored operations as one text, with Markdown as the first choice. The insert
 * extraction serves the conversion twice: it tells whether a blank rendering has lost text, and it
 * supplies the fallback result.
 */
#include "features/spaces/services/note_content_text.h"

#include "base/log/console.h"
#include "document/delta_to_markdown.h"
#include "document/document_reader.h"

#include <QJsonObject>

namespace hl {

QString noteInsertedText(const QJsonArray &content)
{
    QString text;
    for (const QJsonValue &operation : content) {
        const QJsonValue insert = operation.toObject().value(u"insert");
        if (insert.isString() && !insert.toString().isEmpty())
            text += insert.toString();
    }
    return text;
}

QString noteContentText(const QJsonArray &content)
{
    const document::DocumentParseResult parsed = document::readDocument(content);
    // One reported problem is enough to skip rendering; the empty string put here is then never
    // returned, since the next test takes the fallback.
    const QString markdown =
        parsed.problems.isEmpty() ? document::deltaToMarkdown(parsed.document) : QString();
    // A problem-free note holding only "\n" stays on the Markdown path: both texts trim to
    // nothing, so nothing was lost.
    if (!parsed.problems.isEmpty() ||
        (markdown.trimmed().isEmpty() && !noteInsertedText(content).trimmed().isEmpty())) {
        printWarning(QStringLiteral("❌ Markdown 변환 오류: %1개의 항목을 읽을 수 없습니다")
                         .arg(parsed.problems.size()));
        printLine(QStringLiteral("🔄 기존 텍스트 추출 방식으로 폴백"));
        return noteInsertedText(content);
    }
    printLine(QStringLiteral("✅ Markdown 변환 성공"));
    printLine(markdown.size() > 200 ? markdown.left(200) + QStringLiteral("...") : markdown);
    return markdown;
}

} // namespace hl
