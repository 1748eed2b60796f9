/*
 * Sends a picked PDF to the document-parse service and hands back its JSON answer. Each call
 * fetches the service key from a backend function first, then checks that the file has data or a
 * path, and only then contacts the service. Turning the answer into text is a separate step for
 * the caller.
 */
#include "features/notes/services/pdf_utils.h"

#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "features/ai/services/function_api_key.h"
#include "features/ai/services/supabase_document_processor.h"
#include "features/ai/services/upstage_document_parse_client.h"

#include <QJsonArray>
#include <QJsonValue>

#include <exception>

namespace hl {

const QString PdfUtils::missingKeyMessage =
    QStringLiteral("문서 분석 서비스(Upstage)의 API 키가 설정되어 있지 않아 PDF를 분석할 수 없습니다. "
                   "관리자에게 키 설정을 요청하세요. 이미 추가된 PDF는 계속 볼 수 있습니다.");

QCoro::Task<std::optional<QJsonObject>>
PdfUtils::callUpstageDocumentParse(backend::SupabaseClient &client, QUrl parseServiceUrl, PickedFile file)
{
    try {
        printLine(QStringLiteral("📤 Upstage API 요청 준비..."));
        const std::optional<QString> apiKey = co_await _getUpstageApiKey(client);
        if (!apiKey)
            throw AppException(missingKeyMessage);
        if (!file.bytes && !file.path)
            throw AppException(QStringLiteral("파일 데이터를 읽을 수 없습니다"));
        const UpstageDocumentParseClient parser(parseServiceUrl);
        printLine(QStringLiteral("🚀 API 요청 전송 중..."));
        // The file is moved away here, so the check for bytes or a path has to come before, and
        // `file` must not be read afterwards.
        const QJsonObject answer = co_await parser.parse(std::move(file), *apiKey);
        printLine(QStringLiteral("✅ Upstage API 호출 성공!"));
        // An "elements" value that is not an array is counted as 0, as toArray() then gives an
        // empty array.
        if (answer.contains(u"elements"))
            printLine(QStringLiteral("📄 추출된 요소 수: %1").arg(answer.value(u"elements").toArray().size()));
        // The optional always holds a value on return, since failures leave as exceptions.
        co_return answer;
    } catch (...) {
        printWarning(QStringLiteral("❌ Upstage API 호출 중 오류: ") + errorText(std::current_exception()));
        // Rethrows the same exception, so the caller still receives missingKeyMessage unchanged.
        throw;
    }
}

std::optional<QString> PdfUtils::extractTextFromAnalysisResult(const QJsonObject &answer)
{
    // The knowledge spaces read the same answers; one reading serves both.
    return SupabaseDocumentProcessor::_extractTextFromAnalysisResult(answer);
}

QCoro::Task<std::optional<QString>> PdfUtils::_getUpstageApiKey(backend::SupabaseClient &client)
{
    co_return co_await fetchFunctionApiKey(client, QStringLiteral("get-upstage-key"),
                                           QStringLiteral("Upstage"));
}

} // namespace hl
