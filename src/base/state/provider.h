#pragma once

// The state core: providers are process-wide, lazily created values looked up by identity in a
// ProviderContainer. Including this header gives every kind.
//
// A feature declares its providers in a header and defines them in a .cpp:
//
//     // notes_providers.h
//     extern const hl::Provider<std::shared_ptr<NoteRepository>> noteRepository;
//     extern const hl::FutureProviderFamily<int, QString> noteQuotesProvider;
//     extern const hl::NotifierProviderFamily<UserViewModel, QString> usersProvider;
//
//     // notes_providers.cpp
//     const hl::Provider<std::shared_ptr<NoteRepository>> noteRepository{
//         [](hl::Ref &ref) { return std::make_shared<NoteRepository>(ref.read(backendClientProvider)); }};
//
//     const hl::FutureProviderFamily<int, QString> noteQuotesProvider{
//         [](hl::Ref &ref, QString noteId) -> QCoro::Task<int> {
//             const auto repository = ref.read(noteRepository); // before the first co_await
//             co_return co_await repository->countQuotes(noteId);
//         }};
//
//     // One UserViewModel per user id, constructed from the id; kept for the life of the container.
//     const hl::NotifierProviderFamily<UserViewModel, QString> usersProvider;
//
//     class UserViewModel : public hl::AsyncNotifier<UserProfileModel>
//     {
//     public:
//         explicit UserViewModel(QString userId);
//         QCoro::Task<void> refreshProfile();            // setLoading(), then setData() or setError()
//     private:
//         QCoro::Task<UserProfileModel> build() override; // ref().read(userRepo), then load the row
//     };
//
// A screen reads, watches and operates:
//
//     auto &providers = hl::container();
//     m_profile = providers.watch(usersProvider(id), [this] { render(); });   // hl::Subscription
//     const hl::AsyncValue<UserProfileModel> profile = providers.read(usersProvider(id));
//     hl::spawn(providers.notifier(usersProvider(id))->refreshProfile(), QStringLiteral("..."));
//     providers.invalidate(noteQuotesProvider(noteId));                        // reloads lazily
//     const UserProfileModel loaded = co_await providers.future(usersProvider(id));
//
// Rules of thumb: providers of objects hold a std::shared_ptr, so work in flight keeps what it uses;
// factories that are coroutines capture nothing and read what they need through the Ref (or the key)
// before their first co_await; hl::Disposal::AutoDispose as the last argument releases a provider's
// state when its last watcher goes.

#include "base/state/async_notifier.h"
#include "base/state/async_value.h"
#include "base/state/element_provider.h"
#include "base/state/family.h"
#include "base/state/future_provider.h"
#include "base/state/notifier_provider.h"
#include "base/state/provider_container.h"
#include "base/state/ref.h"
#include "base/state/selection.h"
#include "base/state/state_notifier.h"
#include "base/state/state_provider.h"
#include "base/state/stream_provider.h"
#include "base/state/subscription.h"
#include "base/state/value_element.h"

namespace hl {

// A provider of one value or object, made by its factory on first use and kept until invalidated (or
// until a provider it watches changes). Factory: T(hl::Ref &); a factory that throws makes every read
// rethrow, until the provider is built again.
template<typename T>
class Provider : public ElementProvider<ValueElement<T>>
{
public:
    using ElementProvider<ValueElement<T>>::ElementProvider;
};

template<typename T, typename Key>
using ProviderFamily = Family<Provider<T>, Key>;

} // namespace hl
