#pragma once

#include "base/state/async_value.h"
#include "base/state/subscription.h"
#include "features/automation/models/custom_script_model.h"
#include "features/automation/view_models/hidden_code_question.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace hl {

class ProviderContainer;
struct ScriptNode;

// The state of the saved-scripts panel: the list the view model delivers (the full list), the scripts
// shown for the search, and the card actions. Every delivery is shown again under the search in
// force, so deleted scripts leave and saved ones come; a like changes only its card.
class ScriptBrowserViewModel : public QObject
{
    Q_OBJECT
public:
    explicit ScriptBrowserViewModel(ProviderContainer &providers, QObject *parent = nullptr);

    const AsyncValue<QList<CustomScriptModel>> &listState() const { return m_state; }
    const QList<CustomScriptModel> &shownScripts() const { return m_shown; }
    const QList<CustomScriptModel> &allScripts() const { return m_all; }
    const QString &searchText() const { return m_searchText; }
    std::optional<QString> signedInUserId() const;

    // Loads the signed-in user's accessible scripts; nothing when signed out.
    QCoro::Task<void> loadUserScripts();
    // Shows the scripts whose name contains the text, letter case aside, in the full list's order.
    void filterScripts(const QString &searchText);
    // Flips the like at once and sends it; a failed request puts the card back and gives false.
    // Signed out: nothing, true.
    QCoro::Task<bool> toggleLike(CustomScriptModel script);
    // True when the script was deleted (the list is then reloaded). Signed out: false.
    QCoro::Task<bool> deleteScript(CustomScriptModel script);

    // The question to ask before adding `script`, naming its author, or none when the user may read
    // its code.
    QCoro::Task<std::optional<HiddenCodeQuestion>> questionBeforeAdding(CustomScriptModel script);
    // Records the use (when signed in) and gives the node to place in the scenario. A script whose code
    // is hidden from the user is refused unless `hiddenCodeAccepted`.
    QCoro::Task<std::shared_ptr<ScriptNode>> addScriptToScenario(CustomScriptModel script,
                                                                 bool hiddenCodeAccepted);

Q_SIGNALS:
    // The list state changed (loading, error or a delivery).
    void listStateChanged();
    void shownScriptsChanged();

private:
    void delivered(const AsyncValue<QList<CustomScriptModel>> &state);
    // Puts `script` in the place of the script with its id, in both lists, when the shown list has it.
    void replaceShown(const CustomScriptModel &script);

    ProviderContainer &m_providers;
    Subscription m_auth;
    Subscription m_scripts;
    AsyncValue<QList<CustomScriptModel>> m_state;
    QList<CustomScriptModel> m_all;
    QList<CustomScriptModel> m_shown;
    QString m_searchText;
};

} // namespace hl
