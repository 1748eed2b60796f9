/*
 * Gives a picked file's bytes, taking those already in memory first, so a file that has both bytes
 * and a path is not read from disk.
 */
#include "features/ai/services/picked_file_content.h"

#include "base/error/app_exception.h"
#include "base/io/file_work.h"

#include <QFileInfo>

namespace hl {

QCoro::Task<std::optional<QByteArray>> pickedFileContent(PickedFile file)
{
    if (file.bytes)
        co_return *file.bytes;
    if (!file.path)
        co_return std::nullopt;
    QCoro::Task<FileReadResult> reading = readWholeFileOffThread(*file.path);
    FileReadResult read = co_await std::move(reading);
    // The error names the file by its `name`, not by the path it was read from.
    if (!read.ok())
        throw AppException(QStringLiteral("The file %1 cannot be read: %2").arg(file.name, read.errorString));
    co_return std::move(read.bytes);
}

} // namespace hl
