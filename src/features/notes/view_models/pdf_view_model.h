#pragma once

#include "base/state/notifier_provider.h"
#include "base/state/state_notifier.h"
#include "features/ai/models/picked_file.h"
#include "features/pdfviewer/models/pdf_processing_state.h"

#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace hl {

class PdfVectorRepository;

// One PDF upload on its way into the library: parse, upload, chunk, embed, store, each stage shown in
// the state. Each upload has its own view model (the family's key names the upload), so two uploads
// never share a state. The picked file is kept, so that a failed upload can be run again.
class PdfViewModel : public StateNotifier<PdfProcessingState>
{
    Q_OBJECT
public:
    explicit PdfViewModel(QString uploadId);
    ~PdfViewModel() override;

    // The whole way in for a picked file: the document-parse service, the text of its answer, then
    // processPdfToVectorStore(). Gives the new PDF's id, or none when it failed; a failure is the
    // state's error, never thrown. Ignored (none) while a run of this upload is still going.
    QCoro::Task<std::optional<QString>> processPickedPdf(PickedFile file);

    // Runs the last picked file again from the start, after a failure.
    QCoro::Task<std::optional<QString>> retry();
    bool canRetry() const;

    // Uploads the file and stores the text's embedded chunks, stage by stage. Gives the PDF id, or
    // none when a stage failed (the state then holds the error; an uploaded file is removed again).
    QCoro::Task<std::optional<QString>> processPdfToVectorStore(QString text, QString fileName,
                                                                QString filePath, PickedFile file);

    // True when the PDF, its chunks and its file are gone; false (after a console line) otherwise.
    QCoro::Task<bool> deletePdf(QString pdfId);
    // True when the move went through; false with nobody signed in or on a failure.
    QCoro::Task<bool> movePdfToFolder(std::optional<QString> folderId, QString pdfId);

    void resetState();

protected:
    PdfProcessingState build() override;

private:
    QCoro::Task<std::optional<QString>> run(PickedFile file);
    void fail(const QString &errorMessage, const std::optional<QString> &message = std::nullopt);
    std::shared_ptr<PdfVectorRepository> repository();

    QString m_uploadId;
    std::optional<PickedFile> m_file;
    bool m_running = false;
    std::shared_ptr<PdfVectorRepository> m_repository;
};

// Keyed by an id the caller makes for each upload; the state lives while someone watches it.
extern const NotifierProviderFamily<PdfViewModel, QString> pdfViewModelProvider;

} // namespace hl
