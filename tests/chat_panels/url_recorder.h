#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace hl::test {

// Stands in for the desktop's handlers of the given schemes while it lives and records every address
// the app asks the desktop to open, so a test sees what would have been opened without opening it.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    explicit UrlRecorder(QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"),
                                                QStringLiteral("mailto"), QStringLiteral("file"),
                                                QStringLiteral("javascript"), QStringLiteral("ftp"),
                                                QStringLiteral("smb")});
    ~UrlRecorder() override;

    const QList<QUrl> &opened() const { return m_opened; }

public Q_SLOTS:
    void open(const QUrl &url);

private:
    QStringList m_schemes;
    QList<QUrl> m_opened;
};

} // namespace hl::test
