#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <memory>

namespace hl {

class PdfVectorRepository;
class ProviderContainer;

// The user's PDFs and their stored text, read once, for pages that list them beside their own items
// (the notes workspace) or answer from them (the note chat). It takes the repository when made, so a
// read started before a wait needs no container after it. Failures reach the caller.
class PdfLibraryReader
{
public:
    explicit PdfLibraryReader(ProviderContainer &providers);

    // The user's `pdf_documents` rows, newest first.
    QCoro::Task<QList<QJsonObject>> getUserPdfs(QString userId) const;
    // The chunks of one PDF closest to the question, best first; none for another user's PDF.
    QCoro::Task<QList<QJsonObject>> searchSimilarContent(QString pdfId, QString query) const;

private:
    std::shared_ptr<PdfVectorRepository> m_repository;
};

} // namespace hl
