#pragma once

#include <QString>

#include <optional>

namespace hl {

// Where a user's PDF is kept in the "pdf-documents" bucket: "<user id>/<user id>_<hash>_<safe name>".
// The safe name is the file name with every character other than an ASCII letter or digit, "_", a
// blank, "." or "-" replaced by "_" (a name a hosted project's storage takes); the hash of the full
// name keeps names apart that the replacement would make equal (two Korean names of the same
// length), so only the same name gives the same path.
QString pdfObjectPath(const QString &userId, const QString &fileName);

// The object path inside a public URL of the bucket: its decoded path segments after the first one
// named "pdf-documents". None when there is no such segment or nothing follows it.
std::optional<QString> pdfObjectPathOfUrl(const QString &storageUrl);

} // namespace hl
