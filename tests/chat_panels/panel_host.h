#pragma once

#include "base/state/provider_container.h"

#include <QWidget>

#include <memory>

namespace hl::test {

class NotesUser;

// A window whose widgets read their providers from one user's container (or, without a user, from a
// container of its own), shown at a size the panels and dialogs are laid out for.
class PanelHost
{
public:
    explicit PanelHost(NotesUser *user = nullptr);
    ~PanelHost();

    QWidget &window() { return *m_window; }
    ProviderContainer &providers() { return *m_providers; }
    // Places `panel` at the right edge of the window and shows both.
    void showPanel(QWidget *panel);

private:
    std::unique_ptr<ProviderContainer> m_ownProviders;
    ProviderContainer *m_providers;
    std::unique_ptr<QWidget> m_window;
};

} // namespace hl::test
