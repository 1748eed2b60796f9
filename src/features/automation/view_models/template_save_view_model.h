#pragma once

#include "base/state/subscription.h"
#include "features/automation/models/automation_template_model.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace hl {

class ProviderContainer;
struct ScriptNode;

// What a save ended with: the stored template, or the message that says why there is none.
struct TemplateSaveOutcome
{
    std::optional<AutomationTemplateModel> saved;
    QString message;
};

// Saves the scenario's nodes as a new template for the signed-in user.
class TemplateSaveViewModel : public QObject
{
    Q_OBJECT
public:
    explicit TemplateSaveViewModel(ProviderContainer &providers, QObject *parent = nullptr);

    bool isSaving() const;
    // `name` and `description` are trimmed; a blank description is stored as none. The share level
    // is stored as chosen, also for a template that is not public.
    QCoro::Task<TemplateSaveOutcome> saveTemplate(QString name, std::optional<QString> description,
                                                  bool isPublic, QString shareLevel,
                                                  QList<std::shared_ptr<ScriptNode>> nodes);

    // The scripts whose code a save that others may open would make readable to them although their
    // owner keeps it private or hidden: the user's own scripts with cells that are not open to all (the
    // template keeps their cells; code hidden from the user it leaves out). None while signed out.
    QStringList privateScriptsIn(const QList<std::shared_ptr<ScriptNode>> &nodes) const;

    // The counts the dialog shows: the nodes, and every entry of their connection lists.
    static int connectionCount(const QList<std::shared_ptr<ScriptNode>> &nodes);

Q_SIGNALS:
    void savingChanged(bool saving);

private:
    ProviderContainer &m_providers;
    Subscription m_operations;
};

} // namespace hl
