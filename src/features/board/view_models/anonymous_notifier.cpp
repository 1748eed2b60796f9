/*
 * Starts from a default state and replaces it with a changed copy whenever the mode is set.
 */
#include "features/board/view_models/anonymous_notifier.h"

namespace hl {

AnonymousState AnonymousNotifier::build()
{
    return {};
}

void AnonymousNotifier::setAnonymous(bool isAnonymous, std::optional<QString> name)
{
    setState(state().copyWith(isAnonymous, std::move(name)));
}

const NotifierProvider<AnonymousNotifier> anonymousProvider;

} // namespace hl

#include "moc_anonymous_notifier.cpp"
