#pragma once

#include <QString>
#include <QUrl>

namespace hl::localbackend {

// Stands in for outgoing mail on one machine: each password-reset mail is written to
// <data-dir>/outbox/ as an .eml file (owner-only, it holds a sign-in link).
class RecoveryOutbox
{
public:
    explicit RecoveryOutbox(QString dataDir);

    // Writes the mail and returns its path. Throws AppException when it cannot be written.
    QString write(const QString &email, const QUrl &link) const;

    QString folder() const;

private:
    QString m_dataDir;
};

} // namespace hl::localbackend
