#pragma once

#include "base/state/async_value.h"
#include "base/state/subscription.h"
#include "features/accounts/models/user_profile_model.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace hl {

class ProviderContainer;

// The two steps of creating a project: its title, then its collaborators among the other users.
class ProjectCreationViewModel : public QObject
{
    Q_OBJECT
public:
    using Create = std::function<void(QString title, QStringList collaborators)>;

    ProjectCreationViewModel(ProviderContainer &providers, QString userId, Create create,
                             QObject *parent = nullptr);

    int step() const { return m_step; }
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    void setSearch(const QString &search);

    // Step 1 only with a title that is not blank.
    void goToNextStep();
    void goBack();

    // Every other user whose name contains the search text, ignoring case, in the list's order.
    AsyncValue<QList<UserProfileModel>> shownUsers() const;
    QStringList chosen() const { return m_chosen; }
    bool isChosen(const QString &userId) const { return m_chosen.contains(userId); }
    void toggleCollaborator(const QString &userId);
    QString chosenSummary() const;

    // Hands the trimmed title and the chosen ids, in the order chosen, to the creator; false when the
    // title is blank.
    bool createProject();

Q_SIGNALS:
    void changed();

private:
    ProviderContainer &m_providers;
    QString m_userId;
    Create m_create;
    int m_step = 0;
    QString m_title;
    QString m_search;
    QStringList m_chosen;
    Subscription m_users;
};

} // namespace hl
