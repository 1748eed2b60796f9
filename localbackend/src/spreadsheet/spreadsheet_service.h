#pragma once

#include "core/service.h"
#include "http/http_response.h"

namespace hl::localbackend {

struct HttpRequest;

// /spreadsheet/parse/text-only: the spreadsheet parser. A workbook comes as the "file" part of a
// multipart form; the answer is {"success": true, "extracted_text": …} or, for a file that is no
// workbook, 422 {"success": false, "error": …}. The format is told by the bytes, not the name:
// a zip archive is read as .xlsx, a compound document as .xls.
class SpreadsheetService : public Service
{
public:
    void start(Backend &backend) override;

    static HttpResponse parse(const HttpRequest &request);
};

} // namespace hl::localbackend
