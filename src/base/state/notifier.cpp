/*
 * Uses the Ref shared with the element to tell whether a container still holds the notifier.
 */
#include "base/state/notifier.h"

#include "base/error/app_exception.h"
#include "base/state/ref.h"

namespace hl {

Notifier::Notifier() = default;

Notifier::~Notifier() = default;

bool Notifier::isDisposed() const
{
    // False before m_ref is set, although ref() throws then too.
    return m_ref && m_ref->isDetached();
}

Ref &Notifier::ref() const
{
    if (!m_ref || m_ref->isDetached())
        throw AppException(QStringLiteral("The notifier is not held by a provider container."));
    return *m_ref;
}

} // namespace hl

#include "moc_notifier.cpp"
