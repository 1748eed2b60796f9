#include "panel_host.h"

#include "support/notes/notes_user.h"

#include <QHBoxLayout>
#include <QTest>

namespace hl::test {

// Without a user, m_providers points into m_ownProviders, which therefore has to be declared, and
// so initialized, first.
PanelHost::PanelHost(NotesUser *user)
    : m_ownProviders(user ? nullptr : std::make_unique<ProviderContainer>())
    , m_providers(user ? &user->providers() : m_ownProviders.get())
    , m_window(std::make_unique<QWidget>())
{
    m_window->resize(1000, 700);

    auto *row = new QHBoxLayout(m_window.get());
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
}

PanelHost::~PanelHost()
{
    // The window's widgets watch the providers: they go first.
    m_window.reset();
}

void PanelHost::showPanel(QWidget *panel)
{
    m_window->layout()->addWidget(panel);
    m_window->show();
    // A failed QVERIFY returns from this function only; the calling test still runs on with its
    // next line.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

} // namespace hl::test
