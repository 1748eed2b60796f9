#pragma once

class QWidget;

namespace hl {

class ProviderContainer;

// A window with a provider scope of its own (the conversation window) marks its root widget; every
// widget below it reads its providers there. Elsewhere that is the process-wide container().
void setProviderScope(QWidget *root, ProviderContainer &providers);

// The container `widget` reads from: the scope of its nearest marked ancestor (or itself), else
// container(). Ask while the widget is in its window (from its constructor, when it is made with its
// parent), not after a co_await that it may not have survived.
ProviderContainer &providersOf(const QWidget *widget);

} // namespace hl
