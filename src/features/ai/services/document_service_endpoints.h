#pragma once

#include <QString>
#include <QUrl>

namespace hl {

// Where documents are turned into text. The first of these that is set and is an http(s) URL wins:
//   1. a set...() call in this process (tests point them at loopback fakes);
//   2. the environment variable, in the process environment or the app's `.env`:
//      HL_UPSTAGE_BASE_URL, HL_EXCEL_PARSER_BASE_URL;
//   3. the QSettings key "documents/upstageBaseUrl" or "documents/excelParserBaseUrl";
//   4. the default: the document-parse API's public host; the spreadsheet parser is the deployment's
//      own service and has none (an empty URL, which fails every spreadsheet parse).
class DocumentServiceEndpoints
{
public:
    static QUrl upstageBaseUrl();
    static QUrl excelParserBaseUrl();

    static void setUpstageBaseUrl(const QUrl &url);
    static void setExcelParserBaseUrl(const QUrl &url);
    static void resetBaseUrls();
};

} // namespace hl
