#pragma once

#include "http/http_request.h"
#include "http/http_response.h"
#include "project_services/project_service.h"

#include <QCoroTask>

class QThreadPool;

namespace hl::localbackend {

// /spreadsheet/parse/text-only: the spreadsheet parser, for signed-in callers only (a user's access
// token as `Authorization: Bearer`, else 401). A workbook comes as the "file" part of a multipart
// form; the answer is {"success": true, "extracted_text": …} or {"success": false, "error": …}: 422
// for a file that is no workbook, 413 for a request larger than maxBodyBytes or a workbook past the
// workbook limits. The format is told by the bytes, not the name: a zip archive is read as .xlsx, a
// compound document as .xls. The reading runs on the gateway's worker threads.
class SpreadsheetService : public ProjectService
{
public:
    static constexpr qint64 maxBodyBytes = 16 * 1024 * 1024;

    void mount(ProjectServiceHost &host) override;

private:
    QCoro::Task<HttpResponse> parse(HttpRequest request);

    ProjectTokens *m_tokens = nullptr;
    QThreadPool *m_workers = nullptr;
};

} // namespace hl::localbackend
