#include "features/notes/view_models/pdf_library_reader.h"

#include "base/state/provider_container.h"
#include "features/notes/repo/pdf_vector_repository.h"

namespace hl {

PdfLibraryReader::PdfLibraryReader(ProviderContainer &providers)
    : m_repository(providers.read(pdfVectorRepositoryProvider))
{
}

// Each read holds the repository itself, so it lasts as long as the read even when this reader goes.

QCoro::Task<QList<QJsonObject>> PdfLibraryReader::getUserPdfs(QString userId) const
{
    const std::shared_ptr<PdfVectorRepository> repository = m_repository;
    QList<QJsonObject> rows = co_await repository->getUserPdfs(std::move(userId));
    co_return rows;
}

QCoro::Task<QList<QJsonObject>> PdfLibraryReader::searchSimilarContent(QString pdfId, QString query) const
{
    const std::shared_ptr<PdfVectorRepository> repository = m_repository;
    QList<QJsonObject> chunks = co_await repository->searchSimilarContent(std::move(pdfId), std::move(query));
    co_return chunks;
}

} // namespace hl
