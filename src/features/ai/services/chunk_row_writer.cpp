#include "features/ai/services/chunk_row_writer.h"

#include "backend/supabase_client.h"
#include "base/error/error_text.h"
#include "base/log/console.h"

#include <QJsonArray>

#include <exception>

namespace hl {

namespace {

const QString chunkRowsTable = QStringLiteral("space_documents");

} // namespace

// Shared with the running insert, which may outlive the writer when its caller is torn down.
struct ChunkRowWriter::Pages
{
    backend::SupabaseClient *client = nullptr;
    QString spaceId;
    QString fileId;
    qsizetype rowsPerPage = 0;
    QList<QJsonObject> queued;
    // Set by finish(): a partly filled page goes too.
    bool flushing = false;
    bool anyInsertSent = false;

    bool hasPage() const { return queued.size() >= rowsPerPage || (flushing && !queued.isEmpty()); }

    QJsonArray takePage()
    {
        const qsizetype size = qMin(rowsPerPage, queued.size());
        QJsonArray page;
        for (qsizetype index = 0; index < size; ++index)
            page.append(queued.at(index));
        queued.remove(0, size);
        return page;
    }
};

QCoro::Task<void> ChunkRowWriter::storeWaitingPages(std::shared_ptr<Pages> pages)
{
    while (pages->hasPage()) {
        const QJsonArray page = pages->takePage();
        pages->anyInsertSent = true;
        co_await pages->client->from(chunkRowsTable).insert(page);
    }
}

ChunkRowWriter::ChunkRowWriter(backend::SupabaseClient &client, QString spaceId, QString fileId,
                               qsizetype rowsPerPage)
    : m_pages(std::make_shared<Pages>())
{
    m_pages->client = &client;
    m_pages->spaceId = std::move(spaceId);
    m_pages->fileId = std::move(fileId);
    m_pages->rowsPerPage = qMax<qsizetype>(rowsPerPage, 1);
}

ChunkRowWriter::~ChunkRowWriter() = default;

QCoro::Task<void> ChunkRowWriter::add(QList<QJsonObject> rows)
{
    m_pages->queued.append(std::move(rows));
    if (m_running && !m_running->isReady())
        co_return;
    if (m_running) {
        const QCoro::Task<void> ended = std::move(*m_running);
        m_running.reset();
        co_await ended;
    }
    if (m_pages->hasPage())
        m_running = storeWaitingPages(m_pages);
}

QCoro::Task<void> ChunkRowWriter::finish()
{
    m_pages->flushing = true;
    if (m_running) {
        const QCoro::Task<void> running = std::move(*m_running);
        m_running.reset();
        co_await running;
    }
    // What queued up while the last insert ran.
    const QCoro::Task<void> rest = storeWaitingPages(m_pages);
    co_await rest;
}

QCoro::Task<void> ChunkRowWriter::discard()
{
    m_pages->queued.clear();
    if (m_running) {
        const QCoro::Task<void> running = std::move(*m_running);
        m_running.reset();
        try {
            co_await running;
        } catch (...) {
            // Its failure is the one the caller already holds, or one more of the same kind.
        }
    }
    if (!m_pages->anyInsertSent)
        co_return;
    try {
        co_await m_pages->client->from(chunkRowsTable)
            .deleteRows()
            .eq(QStringLiteral("space_id"), m_pages->spaceId)
            .eq(QStringLiteral("file_id"), m_pages->fileId);
    } catch (...) {
        // Clean-up after a failure the caller already reports; leftover chunks are replaced by the next run.
        printWarning(QStringLiteral("❌ 저장된 청크 정리 실패: ") + errorText(std::current_exception()));
    }
}

} // namespace hl
