#pragma once

#include "base/state/future_provider.h"
#include "base/state/notifier_provider.h"
#include "base/state/state_notifier.h"
#include "features/automation/models/automation_template_model.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace hl {

class AutomationTemplateRepo;

// What a template list shows: its rows, whether a load runs, the last failure, and whether another
// page may follow.
struct TemplateListState
{
    QList<AutomationTemplateModel> templates;
    bool isLoading = false;
    std::optional<QString> error;
    bool hasMore = true;

    friend bool operator==(const TemplateListState &, const TemplateListState &) = default;
};

// Shared by both lists: a like toggled in place. Failures land in the state, never with the caller.
class TemplateListNotifier : public StateNotifier<TemplateListState>
{
public:
    // Sends the like and updates every copy of the template in the list; false when it failed.
    QCoro::Task<bool> toggleLike(QString id);

protected:
    TemplateListState build() override;
    std::shared_ptr<AutomationTemplateRepo> repository() const { return m_repository; }
    void update(const std::function<void(TemplateListState &)> &change);

private:
    std::shared_ptr<AutomationTemplateRepo> m_repository;
};

// Public templates, newest first, a page of 20 at a time.
class PublicTemplatesNotifier : public TemplateListNotifier
{
public:
    // `refresh` starts again from the first page with `searchQuery` (empty or none: all), replacing a
    // load still running, whose page is then dropped. Without it the next page is added, for the search
    // of the last refresh; nothing happens while a load runs or when no page is left.
    QCoro::Task<void> loadTemplates(bool refresh = false, std::optional<QString> searchQuery = std::nullopt);

private:
    int m_offset = 0;
    quint64 m_generation = 0;
    std::optional<QString> m_searchQuery;
};

// The signed-in user's own templates (the 20 newest).
class MyTemplatesNotifier : public TemplateListNotifier
{
public:
    // A later load replaces one still running, whose result is then dropped.
    QCoro::Task<void> loadMyTemplates(std::optional<QString> searchQuery = std::nullopt);
    // True when the template was deleted; it is then gone from the list.
    QCoro::Task<bool> deleteTemplate(QString id);

private:
    quint64 m_generation = 0;
};

extern const NotifierProvider<PublicTemplatesNotifier> publicTemplatesProvider;
extern const NotifierProvider<MyTemplatesNotifier> myTemplatesProvider;
// The ten most liked public templates; computed on first use, kept until refreshed.
extern const FutureProvider<QList<AutomationTemplateModel>> popularTemplatesProvider;

} // namespace hl
