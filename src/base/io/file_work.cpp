#include "base/io/file_work.h"

#include "base/io/off_thread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <utility>

namespace hl {

namespace {

// Never empty, so that a failure is never read as success.
QString reasonText(const QString &reason)
{
    return reason.isEmpty() ? QStringLiteral("Unknown error") : reason;
}

FileReadResult readWholeFile(const QString &path)
{
    FileReadResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.errorString = reasonText(file.errorString());
        return result;
    }
    result.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.bytes.clear();
        result.errorString = reasonText(file.errorString());
    }
    return result;
}

FileWorkResult saveFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes a temporary file in the target's folder and renames it over the target on
    // commit; without a commit the temporary file is removed and the target is left as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {reasonText(file.errorString())};
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return {reasonText(reason)};
    }
    if (!file.commit())
        return {reasonText(file.errorString())};
    return {};
}

FileWorkResult removeFolder(const QString &path)
{
    if (!QFileInfo(path).isDir() || QDir(path).removeRecursively())
        return {};
    return {QStringLiteral("Some of its files could not be removed")};
}

} // namespace

// Each task is named before it is awaited: g++ 12 mishandles temporaries built inside a co_await
// expression.

QCoro::Task<FileReadResult> readWholeFileOffThread(QString path)
{
    QCoro::Task<FileReadResult> reading =
        runOffThread([path = std::move(path)] { return readWholeFile(path); });
    co_return co_await std::move(reading);
}

QCoro::Task<FileWorkResult> saveFileOffThread(QString path, QByteArray bytes)
{
    QCoro::Task<FileWorkResult> saving =
        runOffThread([path = std::move(path), bytes = std::move(bytes)] { return saveFile(path, bytes); });
    co_return co_await std::move(saving);
}

QCoro::Task<FileWorkResult> removeFolderOffThread(QString path)
{
    QCoro::Task<FileWorkResult> removing =
        runOffThread([path = std::move(path)] { return removeFolder(path); });
    co_return co_await std::move(removing);
}

} // namespace hl
