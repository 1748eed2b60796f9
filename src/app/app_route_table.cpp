#include "app/app_route_table.h"

#include "app/note_exit_hook.h"
#include "base/state/provider_container.h"
#include "features/accounts/views/login_screen.h"
#include "features/accounts/views/reset_password_screen.h"
#include "features/accounts/views/sign_up_screen.h"
#include "features/automation/views/new_scenario_screen.h"
#include "features/board/views/boarding_screen.h"
#include "features/calendar/views/calendar_screen.h"
#include "features/chat/views/command_screen.h"
#include "features/notes/views/note_screen.h"
#include "features/settings/views/setting_screen.h"
#include "features/shell/views/extension_screen.h"
#include "features/shell/views/main_navigation.h"

namespace hl {

namespace {

template<typename Page>
PageFactory page()
{
    return [](const RouteMatch &) {
        return new Page;
    };
}

} // namespace

RouteTable makeAppRouteTable()
{
    RouteTable table;
    table.add(Route{.path = QStringLiteral("/login"), .page = page<LoginScreen>()});
    table.add(Route{.path = QStringLiteral("/reset-password"), .page = page<ResetPasswordScreen>()});
    table.add(Route{.path = QStringLiteral("/signup"), .page = page<SignUpScreen>()});
    table.add(ShellRoute{
        .frame = [] { return new MainNavigation; },
        .routes =
            {
                Route{.path = QStringLiteral("/command"), .page = page<CommandScreen>()},
                Route{.path = QStringLiteral("/automation"), .page = page<NewScenarioScreen>()},
                Route{.path = QStringLiteral("/calendar"),
                      .page =
                          [](const RouteMatch &) {
                              return new CalendarScreen(container());
                          }},
                Route{.path = QStringLiteral("/board"), .page = page<BoardingScreen>()},
                // Declared so the location exists, but without a page: nothing navigates here, and
                // the post it would show has no way to reach it.
                Route{.path = QStringLiteral("/board/:index")},
                Route{.path = QStringLiteral("/notes"),
                      .page = page<NoteScreen>(),
                      .onExit = saveNoteBeforeLeaving},
                Route{.path = QStringLiteral("/extension"), .page = page<ExtensionScreen>()},
                Route{.path = QStringLiteral("/settings"),
                      .page =
                          [](const RouteMatch &) {
                              return new SettingScreen(container());
                          }},
            },
    });
    return table;
}

} // namespace hl
