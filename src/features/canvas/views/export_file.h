#pragma once

#include <QByteArray>
#include <QString>

#include <QCoroTask>

namespace hl {

// Files the drawing page exports, written into a folder the user picked.
namespace export_file {

// The name a file gets inside the folder: the base name of what the page asked for (no folder part,
// no way up), or "excalidraw-file" when nothing of it is left.
QString safeName(const QString &requested);

// Writes `bytes` as folder/safeName(name) on a worker thread, replacing a file of that name; gives the
// path written. Throws AppException when the file cannot be written.
QCoro::Task<QString> write(QString folder, QString name, QByteArray bytes);

} // namespace export_file

} // namespace hl
