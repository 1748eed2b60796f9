#pragma once

// The state core: providers are process-wide, lazily created values looked up by identity in a
// ProviderContainer. Including this header gives every kind.
//
// A feature declares each provider in the header of the class it builds (or of the repository it
// reads), after the class, and defines it at the end of that class's .cpp:
//
//     // note_repository.h
//     extern const hl::Provider<std::shared_ptr<NoteRepository>> noteRepository;
//     // note_view_model.h
//     extern const hl::FutureProviderFamily<int, QString> noteQuotesProvider;
//     // user_view_model.h
//     extern const hl::NotifierProviderFamily<UserViewModel, QString> usersProvider;
//
//     // note_repository.cpp
//     const hl::Provider<std::shared_ptr<NoteRepository>> noteRepository{
//         [](hl::Ref &ref) { return std::make_shared<NoteRepository>(*ref.watch(backendClientProvider)); }};
//
//     const hl::FutureProviderFamily<int, QString> noteQuotesProvider{
//         [](hl::Ref &ref, QString noteId) -> QCoro::Task<int> {
//             const auto repository = ref.read(noteRepository);
//             co_return co_await repository->countQuotes(noteId);
//         }};
//
//     // The latest item of a stream; for a signal, return hl::signalStream(sender, &Sender::signal).
//     const hl::StreamProvider<std::optional<AuthUser>> authStateProvider{
//         [](hl::Ref &ref) { return ref.read(autRepo)->authStateChanges(); }};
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
//     ProviderContainer &providers = m_providers; // handed to the screen's constructor
//     m_profile = providers.watch(usersProvider(id), [this] { render(); });   // hl::Subscription
//     const hl::AsyncValue<UserProfileModel> profile = providers.read(usersProvider(id));
//     hl::spawn(providers.notifier(usersProvider(id))->refreshProfile(), QStringLiteral("..."));
//     providers.invalidate(noteQuotesProvider(noteId));                        // reloads lazily
//     const UserProfileModel loaded = co_await providers.future(usersProvider(id));
//
// Rules of thumb:
// - Values are copied out on every read: providers of objects hold a std::shared_ptr, which also keeps
//   an object alive for work in flight after the provider was invalidated.
// - Factories that are coroutines capture nothing; they take what they need from the Ref and the key.
//   The Ref stays valid until the coroutine ends, but throws once its provider is gone.
// - A lambda that builds a QString with + declares `-> QString`: with QStringBuilder on, it would
//   otherwise return a builder pointing at its dead locals.
// - hl::Disposal::AutoDispose as the last argument releases a provider's state when its last watcher
//   (subscription or dependent provider) goes; every other provider lives as long as its container.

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
