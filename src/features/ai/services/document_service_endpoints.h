#pragma once

#include "base/config/configured_endpoint.h"
#include "base/state/provider.h"

#include <QUrl>

#include <memory>

namespace hl {

// Where documents are turned into text, each a ConfiguredEndpoint: the document-parse API (set...()
// on this object, HL_UPSTAGE_BASE_URL, the QSettings key "documents/upstageBaseUrl", the API's public
// host) and the spreadsheet parser (HL_EXCEL_PARSER_BASE_URL, "documents/excelParserBaseUrl"; the
// deployment's own service, with no default: an empty URL fails every spreadsheet parse).
class DocumentServiceEndpoints
{
public:
    DocumentServiceEndpoints();

    QUrl upstageBaseUrl() const { return m_upstage.url(); }
    QUrl excelParserBaseUrl() const { return m_excelParser.url(); }

    void setUpstageBaseUrl(const QUrl &url) { m_upstage.setUrl(url); }
    void setExcelParserBaseUrl(const QUrl &url) { m_excelParser.setUrl(url); }
    void resetBaseUrls();

private:
    ConfiguredEndpoint m_upstage;
    ConfiguredEndpoint m_excelParser;
};

// The document services' addresses of one app (or test).
extern const Provider<std::shared_ptr<DocumentServiceEndpoints>> documentServiceEndpointsProvider;

} // namespace hl
