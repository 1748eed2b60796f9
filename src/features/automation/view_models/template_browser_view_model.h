#pragma once

#include "base/error/notice.h"
#include "base/state/async_value.h"
#include "base/state/subscription.h"
#include "features/automation/models/automation_template_model.h"
#include "features/automation/view_models/automation_template_view_model.h"
#include "features/automation/view_models/hidden_code_question.h"
#include "features/automation/view_models/script_browser_view_model.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace hl {

class ProviderContainer;
struct ScriptNode;

// What the template browser hands back: the loaded template and the nodes made from it, to be placed
// under the scenario's root in this order.
struct TemplateLoadResult
{
    AutomationTemplateModel templateModel;
    QList<std::shared_ptr<ScriptNode>> nodes;
};

// What loading a template tells the user in the browser's message bar.
struct TemplateLoadNotice
{
    Notice notice;
    // Nothing was loaded because the template holds hidden code the user has not agreed to: asking
    // the question again (about the template as it is now) may let it load.
    bool askAgain = false;
};

// The browser's tabs, in their order.
enum class TemplateTab { Public, Mine, Popular };

// The template browser: three lists kept by their providers, search, paging, likes, deletes and loads.
class TemplateBrowserViewModel : public QObject
{
    Q_OBJECT
public:
    explicit TemplateBrowserViewModel(ProviderContainer &providers, QObject *parent = nullptr);

    std::optional<QString> signedInUserId() const;
    const TemplateListState &publicState() const;
    const TemplateListState &myState() const;
    AsyncValue<QList<AutomationTemplateModel>> popularState() const;

    // The first public page and the own list, both without a search.
    void open();
    // A trimmed text, empty for none; the popular tab has no search.
    void performSearch(TemplateTab tab, const QString &text);
    // The next public page, for the search in force.
    void loadMore();
    void retry(TemplateTab tab);

    // The nodes of the template as stored now, its use recorded; none with the notice that says why
    // the user's consent does not cover it. A template that cannot be read throws its failure.
    // Code of it hidden from the user loads only when `consent` covers it, node for node.
    QCoro::Task<std::optional<TemplateLoadResult>>
    loadTemplate(AutomationTemplateModel model, HiddenCodeConsent consent, TemplateLoadNotice *notice);
    // The question to ask before loading the template as stored now, naming each hidden script's
    // author and carrying the consent that accepting gives; none when the user may read all its code.
    QCoro::Task<std::optional<HiddenCodeQuestion>> questionBeforeLoading(AutomationTemplateModel model);
    // Signed out: none.
    QCoro::Task<std::optional<Notice>> toggleLike(TemplateTab tab, AutomationTemplateModel model);
    // Whether `model` may be deleted here; the notice when not. Signed out: "" (nothing to say).
    std::optional<Notice> refusalToDelete(const AutomationTemplateModel &model) const;
    // After the user confirmed it.
    QCoro::Task<Notice> deleteTemplate(TemplateTab tab, AutomationTemplateModel model);

Q_SIGNALS:
    void publicChanged();
    void myChanged();
    void popularChanged();

private:
    ProviderContainer &m_providers;
    Subscription m_auth;
    Subscription m_public;
    Subscription m_mine;
    Subscription m_popular;
};

} // namespace hl
