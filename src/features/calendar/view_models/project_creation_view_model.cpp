/*
 * Holds the draft of a project: title, search text, step and chosen collaborators. Accepted
 * changes and updates of the user list are told by the same changed() signal, after which a view
 * reads the getters again. Nothing is stored here; createProject() hands the draft to the callback
 * given at construction.
 */
#include "features/calendar/view_models/project_creation_view_model.h"

#include "base/state/provider_container.h"
#include "features/calendar/view_models/user_list_view_model.h"

namespace hl {

// The watch uses m_userId because the parameter has been moved from by then; m_users is declared
// last, so m_userId is already set.
ProjectCreationViewModel::ProjectCreationViewModel(ProviderContainer &providers, QString userId,
                                                   Create create, QObject *parent)
    : QObject(parent)
    , m_providers(providers)
    , m_userId(std::move(userId))
    , m_create(std::move(create))
    , m_users(providers.watch(userListProvider(m_userId), [this] { Q_EMIT changed(); }))
{
}

void ProjectCreationViewModel::setTitle(const QString &title)
{
    m_title = title;
    Q_EMIT changed();
}

void ProjectCreationViewModel::setSearch(const QString &search)
{
    m_search = search;
    Q_EMIT changed();
}

void ProjectCreationViewModel::goToNextStep()
{
    if (m_title.trimmed().isEmpty())
        return;
    m_step = 1;
    Q_EMIT changed();
}

void ProjectCreationViewModel::goBack()
{
    m_step = 0;
    Q_EMIT changed();
}

AsyncValue<QList<UserProfileModel>> ProjectCreationViewModel::shownUsers() const
{
    const AsyncValue<QList<UserProfileModel>> all = m_providers.read(userListProvider(m_userId));
    // A state without a value, loading or failed, is passed on unchanged.
    if (!all.hasValue())
        return all;
    QList<UserProfileModel> shown;
    for (const UserProfileModel &user : all.value()) {
        // An empty search text is contained in every name and so filters nobody out.
        if (user.id != m_userId && user.userName.contains(m_search, Qt::CaseInsensitive))
            shown.append(user);
    }
    return AsyncValue<QList<UserProfileModel>>::data(shown);
}

void ProjectCreationViewModel::toggleCollaborator(const QString &userId)
{
    // An id is held at most once; choosing it again after removal puts it at the end.
    if (!m_chosen.removeOne(userId))
        m_chosen.append(userId);
    Q_EMIT changed();
}

QString ProjectCreationViewModel::chosenSummary() const
{
    if (m_chosen.isEmpty())
        return QStringLiteral("개인 또는 협업 프로젝트를 생성할 수 있습니다");
    return QStringLiteral("선택된 협업자: %1명").arg(m_chosen.size());
}

bool ProjectCreationViewModel::createProject()
{
    const QString title = m_title.trimmed();
    // Tested again because this can be called without goToNextStep().
    if (title.isEmpty())
        return false;
    m_create(title, m_chosen);
    return true;
}

} // namespace hl

#include "moc_project_creation_view_model.cpp"
