#pragma once

#include "features/pdfviewer/models/pdf_processing_state.h"

#include <QColor>
#include <QString>
#include <QWidget>

namespace hl {

// The mark of a processing stage in its colour: an hourglass while preparing, a cloud with an arrow
// while uploading, a text field while extracting, a head with a gear while embedding, stacked disks
// while storing, a check when done, an error mark on failure.
class PdfStatusIcon : public QWidget
{
    Q_OBJECT
public:
    explicit PdfStatusIcon(QWidget *parent = nullptr);

    void setStatus(PdfProcessingStatus status);

    // The words and the colour of each stage, as the progress dialog shows them.
    static QString statusText(PdfProcessingStatus status);
    static QColor statusColour(PdfProcessingStatus status);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PdfProcessingStatus m_status = PdfProcessingStatus::idle;
};

} // namespace hl
