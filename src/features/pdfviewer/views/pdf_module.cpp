// The entry of the PDF module (hearthloom-pdf): the program loads it when the first PDF is shown, so
// that Qt PDF stays out of every start that shows none.
#include "features/pdfviewer/views/pdf_viewer_module.h"
#include "features/pdfviewer/views/pdf_viewer_widget.h"

extern "C" Q_DECL_EXPORT QWidget *hl_createPdfViewer(hl::ProviderContainer &providers, const QJsonObject &row,
                                                     QWidget *parent)
{
    return new hl::PdfViewerWidget(providers, row, parent);
}

namespace {

// A program that links these objects instead of loading the module (a test) has its maker from the
// start.
[[maybe_unused]] const bool pdfViewerMakerProvided = hl::providePdfViewerMaker(&hl_createPdfViewer);

} // namespace
