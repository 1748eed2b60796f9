/*
 * Fills the route table with factories instead of widgets, so a screen is built only when its
 * factory is called. Most entries get theirs from the page template; the notes route writes its
 * own because it also needs the match and the router. The factories and the frame keep a reference
 * to the provider container, which must therefore outlive the returned table.
 */
#include "app/app_route_table.h"

#include "base/state/provider_container.h"
#include "features/accounts/views/login_screen.h"
#include "features/accounts/views/reset_password_screen.h"
#include "features/accounts/views/sign_up_screen.h"
#include "features/automation/views/new_scenario_screen.h"
#include "features/board/views/boarding_screen.h"
#include "features/calendar/views/calendar_screen.h"
#include "features/chat/views/command_screen.h"
#include "features/collab/views/collab_note_page_panels.h"
#include "features/notes/views/note_screen.h"
#include "features/settings/views/setting_screen.h"
#include "features/shell/views/extension_screen.h"
#include "features/shell/views/main_navigation.h"
#include "router/router.h"

#include <memory>
#include <type_traits>

namespace hl {

namespace {

// A page built with the app's providers, or with nothing when it needs none.
template<typename Page>
PageFactory page(ProviderContainer &providers)
{
    // The choice is made at compile time: a page whose constructor accepts the container gets it,
    // any other is default-constructed. No parent is passed, so whoever calls the factory has to
    // take care of the new widget.
    return [&providers](const RouteMatch &, Router &) -> QWidget * {
        if constexpr (std::is_constructible_v<Page, ProviderContainer &>)
            return new Page(providers);
        else
            return new Page;
    };
}

} // namespace

RouteTable makeAppRouteTable(ProviderContainer &providers)
{
    RouteTable table;
    table.add(Route{.path = QStringLiteral("/login"), .page = page<LoginScreen>(providers)});
    table.add(Route{.path = QStringLiteral("/reset-password"), .page = page<ResetPasswordScreen>(providers)});
    table.add(Route{.path = QStringLiteral("/signup"), .page = page<SignUpScreen>(providers)});
    // Designated initialisers must follow the order of the struct's fields, so frame stays before
    // routes and path before page.
    table.add(ShellRoute{
        .frame = [&providers] { return new MainNavigation(providers); },
        .routes =
            {
                Route{.path = QStringLiteral("/command"), .page = page<CommandScreen>(providers)},
                Route{.path = QStringLiteral("/automation"), .page = page<NewScenarioScreen>(providers)},
                Route{.path = QStringLiteral("/calendar"), .page = page<CalendarScreen>(providers)},
                Route{.path = QStringLiteral("/board"), .page = page<BoardingScreen>(providers)},
                // Declared so the location exists, but without a page: nothing navigates here, and
                // the post it would show has no way to reach it.
                Route{.path = QStringLiteral("/board/:index")},
                Route{.path = QStringLiteral("/notes"),
                      .page = [&providers](const RouteMatch &match, Router &router) -> QWidget * {
                          // Each note screen gets a panels object of its own. The local name hides
                          // the page template inside this lambda.
                          auto *page = new NoteScreen(providers, std::make_shared<CollabNotePagePanels>());
                          // Needs the router and the matched route, which the template's factories
                          // ignore. The route pointer is dereferenced, so the match must carry
                          // one.
                          page->saveBeforeLeaving(router, *match.route);
                          return page;
                      }},
                Route{.path = QStringLiteral("/extension"), .page = page<ExtensionScreen>(providers)},
                Route{.path = QStringLiteral("/settings"), .page = page<SettingScreen>(providers)},
            },
    });
    return table;
}

} // namespace hl
