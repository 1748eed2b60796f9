#pragma once

#include "base/state/provider_container.h"

#include <QWidget>

#include <memory>

namespace hl::test {

class NotesUser;

// A window for panels and dialogs built with one user's container (or, without a user, with a container
// of its own), shown at a size they are laid out for.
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
