#pragma once

#include <QObject>

#include <memory>

namespace hl {

class Ref;

template<typename N>
class NotifierElement;

// Base of the objects behind notifier providers (view models, state controllers): a QObject whose
// changed() tells the container, and through it every watcher, that state() changed. The container
// owns it and keeps it across rebuilds; a rebuild (after invalidate, or when a watched provider
// changes) runs the subclass's build() again on the same object.
class Notifier : public QObject, public std::enable_shared_from_this<Notifier>
{
    Q_OBJECT
public:
    Notifier();
    ~Notifier() override;

    // Whether the container that held this notifier has let go of it (released, or ended). Its state
    // is then no one's: nothing watches it, and setting it does nothing.
    bool isDisposed() const;

Q_SIGNALS:
    void changed();

protected:
    // Reaches other providers: read, watch (from build() only), invalidate. Throws an AppException
    // when the notifier is not (or no longer) held by a container.
    Ref &ref() const;

    // The guard of an operation that awaits: taken before its first co_await and held to its end, it
    // keeps this notifier alive even if the container lets go of it meanwhile. Empty for a notifier
    // no container holds (whoever made it keeps it alive).
    //     const auto guard = keepAlive();
    [[nodiscard]] std::shared_ptr<Notifier> keepAlive() { return weak_from_this().lock(); }

private:
    template<typename N>
    friend class NotifierElement;

    // Computes the state anew from build(), silently: the container is reading it right now.
    virtual void rebuildState() = 0;
    // Drops the result of a build still in flight.
    virtual void cancelRebuild() {}

    std::shared_ptr<Ref> m_ref;
};

} // namespace hl
