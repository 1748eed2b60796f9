#pragma once

#include "features/ai/views/source_dialog.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace hl {

// The PDF chunks an answer was grounded on, each with its number, the PDF's name and its text.
class PdfChunksDialog : public SourceDialog
{
    Q_OBJECT
public:
    // `fileName` is the PDF the panel held when the dialog opened; empty when none.
    PdfChunksDialog(const QList<QJsonObject> &chunks, const QString &fileName, QWidget *parent = nullptr);

private:
    QWidget *_buildPdfChunkCard(const QJsonObject &chunk, int number, const QString &fileName);
};

} // namespace hl
