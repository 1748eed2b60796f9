#pragma once

#include "support/llm_fakes/fake_http_server.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

namespace hl::test {

// Ordinary web pages on loopback, by path. A path without a page answers 404; a silent path never
// answers at all (the connection stays open).
class FakeWebSite
{
public:
    FakeWebSite();

    void setPage(const QString &path, const QByteArray &html,
                 const QByteArray &contentType = "text/html; charset=utf-8");
    void setSilent(const QString &path);

    QUrl url(const QString &path) const { return m_server.url(path); }
    QList<RecordedRequest> requests() const { return m_server.requests(); }

private:
    struct Page
    {
        QByteArray contentType;
        QByteArray body;
        bool silent = false;
    };

    FakeHttpServer m_server;
    QHash<QString, Page> m_pages;
};

} // namespace hl::test
