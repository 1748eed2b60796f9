#pragma once

#include "base/state/async_value.h"
#include "base/state/build_token.h"
#include "base/state/provider_element.h"

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <functional>
#include <memory>
#include <utility>

namespace hl {

// The state of a stream provider: loading until the first value, then the latest value, or the error
// the stream ended with. A stream that ends keeps its last state; one that ends without a value stays
// loading. A late watcher reads the latest value at once.
//
// After a rebuild or release the old stream is dropped when it next yields; a stream that may stay
// silent should end with ref.lifetime() (see hl::signalStream).
template<typename T>
class StreamElement : public ProviderElement
{
public:
    using Factory = std::function<QCoro::AsyncGenerator<T>(Ref &)>;
    using Value = AsyncValue<T>;

    StreamElement(ProviderContainer &container, const ProviderBase &provider, Factory factory)
        : ProviderElement(container, provider), m_factory(std::move(factory))
    {
    }

    AsyncValue<T> value() const { return m_state; }

private:
    void build() override;
    void cancelBuild() override;
    void deliver(AsyncValue<T> state);

    static QCoro::Task<void> consume(QCoro::AsyncGenerator<T> stream, std::shared_ptr<BuildToken> token,
                                     std::shared_ptr<Ref> ref);

    Factory m_factory;
    AsyncValue<T> m_state;
    std::shared_ptr<BuildToken> m_token;
};

template<typename T>
void StreamElement<T>::build()
{
    m_token = std::make_shared<BuildToken>(BuildToken{this});
    m_state = AsyncValue<T>::loading().withPrevious(m_state);
    QCoro::AsyncGenerator<T> stream;
    try {
        stream = m_factory(ref());
    } catch (...) {
        m_state = AsyncValue<T>::error(std::current_exception()).withPrevious(m_state);
        return;
    }
    consume(std::move(stream), m_token, sharedRef());
}

template<typename T>
void StreamElement<T>::cancelBuild()
{
    if (m_token)
        m_token->element = nullptr;
    m_token.reset();
}

template<typename T>
void StreamElement<T>::deliver(AsyncValue<T> state)
{
    m_state = state.withPrevious(m_state);
    notifyChanged();
}

template<typename T>
QCoro::Task<void> StreamElement<T>::consume(QCoro::AsyncGenerator<T> stream,
                                            std::shared_ptr<BuildToken> token, std::shared_ptr<Ref> ref)
{
    Q_UNUSED(ref)
    try {
        auto it = co_await stream.begin();
        while (it != stream.end() && token->element) {
            static_cast<StreamElement *>(token->element)->deliver(AsyncValue<T>::data(*it));
            if (!token->element)
                break;
            co_await ++it;
        }
    } catch (...) {
        if (token->element)
            static_cast<StreamElement *>(token->element)
                ->deliver(AsyncValue<T>::error(std::current_exception()));
    }
}

} // namespace hl
