#pragma once

#include "core/service.h"
#include "http/http_response.h"

namespace hl::localbackend {

class JwtCodec;
struct HttpRequest;

// /spreadsheet/parse/text-only: the spreadsheet parser, for signed-in callers only (a user's access
// token as `Authorization: Bearer`, else 401). A workbook comes as the "file" part of a multipart
// form; the answer is {"success": true, "extracted_text": …} or {"success": false, "error": …}: 422
// for a file that is no workbook, 413 for a request larger than maxBodyBytes or a workbook past the
// workbook limits. The format is told by the bytes, not the name: a zip archive is read as .xlsx, a
// compound document as .xls.
class SpreadsheetService : public Service
{
public:
    static constexpr qint64 maxBodyBytes = 16 * 1024 * 1024;

    void start(Backend &backend) override;

private:
    HttpResponse parse(const HttpRequest &request) const;

    const JwtCodec *m_jwt = nullptr;
};

} // namespace hl::localbackend
