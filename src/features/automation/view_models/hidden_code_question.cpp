/*
 * Words the questions put to the user before hidden code may run, and finds the name by which they
 * call an author. The texts are built from plain names, so authorOf is awaited first and its
 * result passed in. Both builders leave the consent empty, which agrees to nothing.
 */
#include "features/automation/view_models/hidden_code_question.h"

#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"

#include <QStringList>

#include <exception>

namespace hl {

namespace {

// "a", "a and b", "a, b and c".
QString spokenList(const QStringList &names)
{
    // value(0) gives an empty string for an empty list, where first() and last() would need an
    // element.
    if (names.size() < 2)
        return names.value(0);
    return names.first(names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}

} // namespace

HiddenCodeQuestion HiddenCodeQuestion::about(const QString &scriptName, const QString &author, Step step)
{
    const QString what = step == Step::Adding ? QStringLiteral("Adding it to your scenario")
                                              : QStringLiteral("Running this scenario");
    const QString advice = step == Step::Adding ? QStringLiteral("Add it") : QStringLiteral("Run it");
    // The arguments go into one arg() call, which fills all places in a single pass: a script
    // named "%2" is shown as it is and not replaced by the author.
    return HiddenCodeQuestion{
        .title = QStringLiteral("Run code you cannot see?"),
        .text =
            QStringLiteral("\"%1\" by %2 keeps its code hidden. %3 lets its code run on this computer, "
                           "with your permissions, although you cannot read it.\n%4 only if you trust %2.")
                .arg(scriptName, author, what, advice)};
}

HiddenCodeQuestion HiddenCodeQuestion::aboutTemplate(const QString &templateName, const QList<Script> &scripts)
{
    QStringList listed;
    QStringList authors;
    for (const Script &script : scripts) {
        listed.append(QStringLiteral("\"%1\" by %2").arg(script.name, script.author));
        // Each author is named once in the closing sentence, in order of first appearance: scripts
        // by x, x and y end in "trust x and y".
        if (!authors.contains(script.author))
            authors.append(script.author);
    }
    return HiddenCodeQuestion{
        .title = QStringLiteral("Run code you cannot see?"),
        .text = QStringLiteral("\"%1\" holds scripts whose code is hidden from you: %2. Loading it lets their "
                               "code run on this computer, with your permissions, although you cannot read "
                               "it.\nLoad it only if you trust %3.")
                    .arg(templateName, listed.join(QStringLiteral(", ")), spokenList(authors))};
}

// ownerId is taken by value because the coroutine still reads it after the suspension. A profile
// with an empty user name falls through to the id as well.
QCoro::Task<QString> HiddenCodeQuestion::authorOf(ProviderContainer &providers, std::optional<QString> ownerId)
{
    if (!ownerId || ownerId->isEmpty())
        co_return QStringLiteral("an unknown author");
    try {
        const UserProfileModel owner = co_await providers.future(usersProvider(*ownerId));
        if (!owner.userName.isEmpty())
            co_return owner.userName;
    } catch (const std::exception &) {
        // The id names the author when the profile cannot be had.
    }
    co_return *ownerId;
}

} // namespace hl
