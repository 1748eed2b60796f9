#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace hl::localbackend {

class PgConnection;

// The change feed's own database connection. When the server ends it (PostgreSQL started again
// after a crash, an administrator ending it) it is opened again, soon at first and then every few
// seconds, for as long as the feed runs. Notifications sent while it was away are never heard, so
// whoever listens through it must treat lost() as "changes may have been missed".
// Lives in the feed's thread.
class FeedConnection : public QObject
{
    Q_OBJECT
public:
    // `prepare` readies each new connection (LISTEN and the like) before it is used; it throws
    // DatabaseError when it cannot.
    FeedConnection(QByteArray connectionInfo, std::function<void(PgConnection &)> prepare,
                   QObject *parent = nullptr);
    ~FeedConnection() override;

    // The first connection. Throws what connecting or preparing threw.
    void open();
    // Null while the connection is lost.
    PgConnection *get() const { return m_connection.get(); }
    // For after statements (they may find the connection broken): a broken connection is dropped
    // and reopening begins. Call it when nothing holds the connection any more.
    void checkHealth();

Q_SIGNALS:
    // Input arrived and was read into libpq: notifications may be waiting.
    void readable();
    void lost(const QString &reason);
    void restored();

private:
    void readInput();
    QString lastError() const;
    void drop(const QString &reason);
    void reopen();

    QByteArray m_connectionInfo;
    std::function<void(PgConnection &)> m_prepare;
    std::unique_ptr<PgConnection> m_connection;
    QSocketNotifier *m_notifier = nullptr; // a child
    QTimer m_reopenTimer;
    int m_failedReopens = 0;
};

} // namespace hl::localbackend
