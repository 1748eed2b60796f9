#pragma once

#include <QByteArray>

namespace hl {

// A finished multipart/form-data request body and the Content-Type header that names its boundary.
struct MultipartBody
{
    QByteArray contentType;
    QByteArray data;
};

} // namespace hl
