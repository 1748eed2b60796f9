#pragma once

#include <QString>
#include <QUrl>

namespace hl::localbackend {

// Stands in for outgoing mail on one machine: each mail (a password reset, a sign-up to confirm)
// is written to <data-dir>/outbox/ as an .eml file (owner-only, it holds a sign-in link).
class MailOutbox
{
public:
    explicit MailOutbox(QString dataDir);

    // Writes a mail of `subject` whose text is `invitation`, a blank line and the link; returns its
    // path. Throws AppException when it cannot be written.
    QString write(const QString &email, const QString &subject, const QString &invitation,
                  const QUrl &link) const;

    QString folder() const;

private:
    QString m_dataDir;
};

} // namespace hl::localbackend
