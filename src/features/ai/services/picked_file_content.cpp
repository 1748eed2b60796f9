#include "features/ai/services/picked_file_content.h"

#include "base/error/app_exception.h"

#include <QFile>

namespace hl {

std::optional<QByteArray> pickedFileContent(const PickedFile &file)
{
    if (file.bytes)
        return *file.bytes;
    if (!file.path)
        return std::nullopt;
    QFile local(*file.path);
    if (!local.open(QIODevice::ReadOnly))
        throw AppException(
            QStringLiteral("The file %1 cannot be read: %2").arg(file.name, local.errorString()));
    return local.readAll();
}

} // namespace hl
