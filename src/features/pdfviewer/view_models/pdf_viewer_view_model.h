#pragma once

#include "base/state/notifier_provider.h"
#include "base/state/state_notifier.h"
#include "features/pdfviewer/models/pdf_viewer_state.h"

#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include <QCoroTask>

#include <memory>

namespace hl {

// Fetches one stored PDF into a temporary folder of its own and removes the folder when it goes, so
// two open PDFs of one name never share or delete each other's copy. The file is read through the
// storage API as the signed-in user, not by its public address.
class PdfViewerViewModel : public StateNotifier<PdfViewerState>
{
    Q_OBJECT
public:
    explicit PdfViewerViewModel(QString pdfId);
    ~PdfViewerViewModel() override;

    // Downloads the row's file ("storage_url", "file_name") anew; the state tells the outcome, and a
    // failure is its error text ("Exception: ..."), never thrown.
    QCoro::Task<void> downloadAndCachePdf(QJsonObject row);

protected:
    PdfViewerState build() override;

private:
    QString m_pdfId;
    std::unique_ptr<QTemporaryDir> m_folder;
};

// Keyed by PDF id; released, with its copy, when no viewer watches it any more.
extern const NotifierProviderFamily<PdfViewerViewModel, QString> pdfViewerProvider;

} // namespace hl
