#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace hl {

// The outcome of a file operation: empty `errorString` on success, else the system's reason (as
// QFile::errorString gives it), which belongs in the log rather than on screen.
struct FileWorkResult
{
    QString errorString;

    bool ok() const { return errorString.isEmpty(); }
};

struct FileReadResult
{
    QByteArray bytes;
    QString errorString;

    bool ok() const { return errorString.isEmpty(); }
};

// Reads the whole file at `path` on a worker thread: a large file, a slow disk or a pipe that has
// nothing to give yet never stalls the event loop.
QCoro::Task<FileReadResult> readWholeFileOffThread(QString path);

// Writes `bytes` to `path` on a worker thread through a temporary file beside it, renamed into
// place only once everything is written: a failure leaves neither a partial file nor a changed
// one where a good file was.
QCoro::Task<FileWorkResult> saveFileOffThread(QString path, QByteArray bytes);

// Deletes the folder `path` and everything under it on a worker thread. A folder that is not
// there counts as deleted.
QCoro::Task<FileWorkResult> removeFolderOffThread(QString path);

} // namespace hl
