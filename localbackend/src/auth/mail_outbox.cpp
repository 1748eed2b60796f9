/*
 * Writes each mail as a text file of its own in the outbox folder below the data directory.
 * write() creates the folder, names the file after the time, a random part and the address, and
 * fills it through QSaveFile, so the final path holds a whole mail or none. The caller receives
 * the path and can remove the mail again, as EmailLinks does when its commit fails.
 */
#include "auth/mail_outbox.h"

#include "base/error/app_exception.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

namespace hl::localbackend {

namespace {

// The address becomes part of a file name: keep only characters that cannot leave the folder.
QString fileNamePart(const QString &email)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9@._+-]"));
    QString part = email;
    part.replace(unsafe, QStringLiteral("_"));
    // Single dots are allowed above, so pairs are replaced separately: "a/../b@x" turns into
    // "a_.._b@x" and then "a____b@x".
    part.replace(QStringLiteral(".."), QStringLiteral("__"));
    // With 19 characters of time, 8 random ones, two dashes and ".eml" the file name has at most
    // 153.
    return part.left(120);
}

QByteArray message(const QString &email, const QString &subject, const QString &invitation, const QUrl &link)
{
    const QString date = QDateTime::currentDateTime().toString(Qt::RFC2822Date);
    // One arg() call fills all the places at once, so a "%3" in the encoded link is not mistaken
    // for a placeholder.
    const QString text = QStringLiteral("From: Hearthloom <no-reply@localhost>\r\n"
                                        "To: %1\r\n"
                                        "Subject: %2\r\n"
                                        "Date: %3\r\n"
                                        "MIME-Version: 1.0\r\n"
                                        "Content-Type: text/plain; charset=utf-8\r\n"
                                        "\r\n"
                                        "%4\r\n"
                                        "\r\n"
                                        "%5\r\n")
                             .arg(email, subject, date, invitation, QString::fromUtf8(link.toEncoded()));
    return text.toUtf8();
}

} // namespace

MailOutbox::MailOutbox(QString dataDir) : m_dataDir(std::move(dataDir))
{
}

QString MailOutbox::folder() const
{
    return m_dataDir + QStringLiteral("/outbox");
}

QString MailOutbox::write(const QString &email, const QString &subject, const QString &invitation,
                          const QUrl &link) const
{
    if (!QDir().mkpath(folder()))
        throw AppException(QStringLiteral("Cannot create the outbox folder %1").arg(folder()));
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz'Z'"));
    // The random part keeps two mails of one millisecond apart.
    const QString path = folder() + QLatin1Char('/') + stamp + QLatin1Char('-') +
                         QUuid::createUuid().toString(QUuid::Id128).left(8) + QLatin1Char('-') +
                         fileNamePart(email) + QStringLiteral(".eml");

    QSaveFile file(path);
    // Access is narrowed while the file is still empty, before the link goes in.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw AppException(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    file.write(message(email, subject, invitation, link));
    // A failed write() shows up here as well, since QSaveFile refuses to commit after a write
    // error.
    if (!file.commit())
        throw AppException(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return path;
}

} // namespace hl::localbackend
