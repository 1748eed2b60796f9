#pragma once

#include "backend/rest/table_query.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace hl::localbackend {

// The project's REST API as the services use it: its address and public API key, and for each call
// the access token of the user it is made for, so that the project's row-level security decides
// about a service's reads and writes as it does about the app's. Lives on the event loop's thread.
class ProjectRest
{
public:
    // `url` is asked at each call: the local backend knows its own address only once it listens.
    ProjectRest(std::function<QUrl()> url, QString apiKey);
    ~ProjectRest();

    backend::TableQuery asUser(const QString &table, const QString &accessToken) const;

private:
    std::function<QUrl()> m_url;
    QString m_apiKey;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace hl::localbackend
