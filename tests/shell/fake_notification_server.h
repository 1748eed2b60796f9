#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Plays the desktop's notification service (org.freedesktop.Notifications) on the session bus, in a
// child process the test starts ("--serve fake-notifications <capability>..."). Every call it gets is
// printed on standard output as one JSON object a line, after a first {"ready":true} line.
class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Ids start high, so a client that replaces or closes by the wrong id is caught.
    static constexpr uint firstId = 41;

    explicit FakeNotificationServer(QStringList capabilities, QObject *parent = nullptr);

public Q_SLOTS:
    QStringList GetCapabilities();
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    void CloseNotification(uint id);

private:
    QStringList m_capabilities;
    uint m_nextId = firstId;
};
