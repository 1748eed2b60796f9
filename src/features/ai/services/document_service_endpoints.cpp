/*
 * Sets up the two configurable addresses used for turning documents into text, and the provider
 * that creates the object holding them.
 */
#include "features/ai/services/document_service_endpoints.h"

namespace hl {

DocumentServiceEndpoints::DocumentServiceEndpoints()
    : m_upstage(QStringLiteral("HL_UPSTAGE_BASE_URL"), QStringLiteral("documents/upstageBaseUrl"),
                QUrl(QStringLiteral("https://api.upstage.ai")))
    , m_excelParser(QStringLiteral("HL_EXCEL_PARSER_BASE_URL"),
                    QStringLiteral("documents/excelParserBaseUrl"))
{
}

// Drops what the two setters stored, for both services together, so neither keeps an address set
// earlier.
void DocumentServiceEndpoints::resetBaseUrls()
{
    m_upstage.resetUrl();
    m_excelParser.resetUrl();
}

const Provider<std::shared_ptr<DocumentServiceEndpoints>> documentServiceEndpointsProvider{[](Ref &) {
    return std::make_shared<DocumentServiceEndpoints>();
}};

} // namespace hl
