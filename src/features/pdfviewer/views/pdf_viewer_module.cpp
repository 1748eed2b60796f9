#include "features/pdfviewer/views/pdf_viewer_module.h"

#include "ui/loadable_module.h"

namespace hl {

namespace {

const QString moduleFileName = QStringLiteral("hearthloom-pdf.so");

// Constant-initialised, so that a maker handed over while statics are being set up is never lost.
PdfViewerMaker viewerMaker = nullptr;

} // namespace

bool providePdfViewerMaker(PdfViewerMaker maker)
{
    viewerMaker = maker;
    return true;
}

QWidget *makePdfViewer(ProviderContainer &providers, const QJsonObject &row, QWidget *parent)
{
    if (!viewerMaker) {
        // Stays loaded to the end: its viewers live as long as their pages.
        static LoadableModule module(
            LoadableModule::locate(moduleFileName, QStringLiteral(HL_PDF_MODULE_DIR)),
            QStringLiteral("PDF 뷰어를 불러오지 못했습니다."));
        viewerMaker =
            reinterpret_cast<PdfViewerMaker>(module.entry("hl_createPdfViewer", QStringLiteral("PDF")));
    }
    return viewerMaker(providers, row, parent);
}

} // namespace hl
