#pragma once

#include <QJsonObject>

class QWidget;

namespace hl {

class ProviderContainer;

// The viewer of one stored PDF (views/pdf_viewer_widget.h), made with the PDF's `pdf_documents` row.
// It is the module hearthloom-pdf, loaded here the first time a PDF is shown, so that Qt PDF and the
// libraries it loads stay out of every start that shows none. Throws the message the user sees when
// the module cannot be loaded.
QWidget *makePdfViewer(ProviderContainer &providers, const QJsonObject &row, QWidget *parent);

// How the module's code hands over its maker, whether loaded or linked into the program that uses it
// (a test).
using PdfViewerMaker = QWidget *(*)(ProviderContainer &providers, const QJsonObject &row, QWidget *parent);
bool providePdfViewerMaker(PdfViewerMaker maker);

} // namespace hl
