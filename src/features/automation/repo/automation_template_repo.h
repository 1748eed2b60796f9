#pragma once

#include "base/state/provider.h"
#include "features/automation/models/automation_template_model.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

// The one way to stored templates (`automation_templates` with their like and usage rows). The user
// is the client's signed-in user at each call. Every failure but a usage record's reaches the caller
// as an AppException whose message starts with the operation's prefix ("Failed to fetch template: ").
// Who may read, write or delete a template is decided by the backend's row rules; the client checks
// only to choose its message. The counts are kept by the backend from the like and usage rows.
class AutomationTemplateRepo
{
public:
    static constexpr int pageSize = 20;
    static constexpr int popularCount = 10;

    explicit AutomationTemplateRepo(backend::SupabaseClient &client);

    // A page of public templates, newest first; `search` matches names literally, letter case aside.
    QCoro::Task<QList<AutomationTemplateModel>> getPublicTemplates(int offset,
                                                                   std::optional<QString> search) const;
    // The user's 20 newest templates.
    QCoro::Task<QList<AutomationTemplateModel>> getMyTemplates(std::optional<QString> search) const;
    // The ten most liked public templates.
    QCoro::Task<QList<AutomationTemplateModel>> getPopularTemplates() const;
    // None when the user may not see a template with that id.
    QCoro::Task<std::optional<AutomationTemplateModel>> getTemplate(QString id) const;
    // The stored row; its owner is always the signed-in user.
    QCoro::Task<AutomationTemplateModel> createTemplate(AutomationTemplateModel model) const;
    QCoro::Task<void> deleteTemplate(QString id) const;
    // True when the user now likes the template.
    QCoro::Task<bool> toggleTemplateLike(QString id) const;
    // Never fails: a failure is only logged.
    QCoro::Task<void> recordTemplateUsage(QString id) const;

private:
    backend::SupabaseClient &client() const;
    std::optional<QString> currentUserId() const;
    QString requireUserId() const;

    QPointer<backend::SupabaseClient> m_client;
};

// The one AutomationTemplateRepo, over the container's backend client.
extern const Provider<std::shared_ptr<AutomationTemplateRepo>> automationTemplateRepoProvider;

} // namespace hl
