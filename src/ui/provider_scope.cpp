/*
 * Stores a container pointer as a dynamic property on a root widget and finds it again by walking
 * up the parents.
 */
#include "ui/provider_scope.h"

#include "base/state/provider_container.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace hl {

namespace {

constexpr auto scopeProperty = "hl_providerScope";

} // namespace

void setProviderScope(QWidget *root, ProviderContainer &providers)
{
    root->setProperty(scopeProperty, QVariant::fromValue(QPointer<QObject>(&providers)));
}

ProviderContainer &providersOf(const QWidget *widget)
{
    for (const QWidget *current = widget; current; current = current->parentWidget()) {
        const QVariant scope = current->property(scopeProperty);
        if (!scope.isValid())
            continue;
        // The QPointer reads null once its container is destroyed; the walk then goes on to the
        // next marked ancestor.
        if (auto *providers = qobject_cast<ProviderContainer *>(scope.value<QPointer<QObject>>().data()))
            return *providers;
    }
    return container();
}

} // namespace hl
