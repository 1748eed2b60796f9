#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace hl::localbackend {

// Sets KEY=value lines in a .env file atomically, keeping every other line as it was.
// Throws AppException when the file cannot be written.
void updateEnvFile(const QString &path, const QList<QPair<QString, QString>> &values);

} // namespace hl::localbackend
