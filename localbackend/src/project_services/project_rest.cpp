/*
 * Makes table queries that act for one user: each gets its own connection with the address asked
 * at that moment and that user's token, while all share one network manager.
 */
#include "project_services/project_rest.h"

#include "backend/client/backend_connection.h"

#include <QNetworkAccessManager>

namespace hl::localbackend {

ProjectRest::ProjectRest(std::function<QUrl()> url, QString apiKey)
    : m_url(std::move(url)), m_apiKey(std::move(apiKey)), m_network(std::make_unique<QNetworkAccessManager>())
{
}

// Defined here because deleting the manager needs its complete type.
ProjectRest::~ProjectRest() = default;

backend::TableQuery ProjectRest::asUser(const QString &table, const QString &accessToken) const
{
    auto connection = std::make_shared<backend::BackendConnection>(m_network.get(), m_url(), m_apiKey);
    connection->setAccessTokenSource([accessToken] { return accessToken; });
    return backend::TableQuery(std::move(connection), table);
}

} // namespace hl::localbackend
