#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

// Stores one file's chunk rows (`space_documents`) in pages of a bounded number of rows, one insert
// at a time and in the order the rows came, while the caller goes on making rows: a long document's
// inserts then run during its embedding requests instead of after them.
class ChunkRowWriter
{
public:
    ChunkRowWriter(backend::SupabaseClient &client, QString spaceId, QString fileId, qsizetype rowsPerPage);
    ~ChunkRowWriter();

    ChunkRowWriter(const ChunkRowWriter &) = delete;
    ChunkRowWriter &operator=(const ChunkRowWriter &) = delete;

    // Queues the rows and starts storing full pages unless an insert is running. Throws the failure of
    // an insert that has ended since the last call.
    QCoro::Task<void> add(QList<QJsonObject> rows);

    // Stores every queued row and returns once all are stored; throws the first failed insert.
    QCoro::Task<void> finish();

    // After a failure: waits for a running insert, then deletes every row of the file that was
    // stored, so a failed document leaves no chunks to be found. Never throws; a failed delete is
    // printed.
    QCoro::Task<void> discard();

private:
    struct Pages;

    // Inserts page after page while full ones wait (any rows at all once flushing).
    static QCoro::Task<void> storeWaitingPages(std::shared_ptr<Pages> pages);

    std::shared_ptr<Pages> m_pages;
    std::optional<QCoro::Task<void>> m_running;
};

} // namespace hl
