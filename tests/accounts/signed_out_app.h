#pragma once

#include "backend/supabase_client.h"
#include "base/state/provider_container.h"

#include <QUrl>

#include <memory>

// The app before anybody signs in: a client of its own on `backend` (the local backend, or a fake
// of its auth service), with a provider container whose repositories go through that client.
class SignedOutApp
{
public:
    explicit SignedOutApp(const QUrl &backend);

    hl::backend::SupabaseClient &client() { return *m_client; }
    hl::ProviderContainer &providers() { return m_providers; }

private:
    std::unique_ptr<hl::backend::SupabaseClient> m_client;
    // Declared after the client, so it goes first: what it built uses the client.
    hl::ProviderContainer m_providers;
};
