#pragma once

#include <QObject>
#include <QStringList>

namespace hl::test {

// The requests every network access manager of the main thread sends while this lives, as
// "METHOD /path?query", oldest first: what a test checks was never asked, once something later that
// must be asked has been. Each request is seen when it is made (its reply is born, a child of the
// manager), and named on the next turn of the event loop, before any answer to it can arrive.
class SentRequests : public QObject
{
    Q_OBJECT
public:
    SentRequests();
    ~SentRequests() override;

    QStringList requests() const { return m_requests; }
    // How many requests were sent with `method` to `path`: any query when `path` has none, else one
    // that starts with its query ("/auth/v1/token?grant_type=pkce").
    int count(const QString &method, const QString &path) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void name(QObject *reply);

    QStringList m_requests;
};

} // namespace hl::test
