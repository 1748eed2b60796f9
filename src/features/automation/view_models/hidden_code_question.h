#pragma once

#include "features/automation/view_models/hidden_code_consent.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace hl {

class ProviderContainer;

// What the user is asked before code of another user that is hidden from them comes to run on this
// computer: when such a script is added to a scenario, when a template with such scripts is loaded, and
// when a scenario is run with them.
struct HiddenCodeQuestion
{
    QString title;
    QString text;
    // What accepting agrees to run: for a template, its hidden nodes as asked about.
    HiddenCodeConsent consent;

    enum class Step { Adding, Running };

    // A script whose code is hidden, and who wrote it.
    struct Script
    {
        QString name;
        QString author;
    };

    // `author` names the owner (see authorOf).
    static HiddenCodeQuestion about(const QString &scriptName, const QString &author, Step step);
    // Before loading `templateName`: each hidden script with its author, and every author to trust.
    static HiddenCodeQuestion aboutTemplate(const QString &templateName, const QList<Script> &scripts);

    // How the question names the owner of a script: the user name, the id when the profile cannot be
    // had, "an unknown author" for a script without an owner.
    static QCoro::Task<QString> authorOf(ProviderContainer &providers, std::optional<QString> ownerId);
};

} // namespace hl
