#include "app/app_route_table.h"

#include "app/note_exit_hook.h"
#include "features/accounts/views/login_screen.h"
#include "features/accounts/views/reset_password_screen.h"
#include "features/accounts/views/sign_up_screen.h"
#include "features/automation/views/new_scenario_screen.h"
#include "features/board/views/boarding_screen.h"
#include "features/calendar/views/calendar_screen.h"
#include "features/chat/views/command_screen.h"
#include "features/notes/views/note_screen.h"
#include "features/settings/views/setting_screen.h"

#include <QLabel>

namespace hl {

namespace {

template<typename Page>
PageFactory page()
{
    return [](const RouteMatch &) {
        return new Page;
    };
}

// TEMPORARY: stands in for the extension page until it is committed.
PageFactory interimPage(const QString &name)
{
    return [name](const RouteMatch &) {
        auto *label = new QLabel(name);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        return label;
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
        .frame = {},
        .routes =
            {
                Route{.path = QStringLiteral("/command"), .page = page<CommandScreen>()},
                Route{.path = QStringLiteral("/automation"), .page = page<NewScenarioScreen>()},
                Route{.path = QStringLiteral("/calendar"), .page = page<CalendarScreen>()},
                Route{.path = QStringLiteral("/board"), .page = page<BoardingScreen>()},
                // Declared so the location exists, without a page: nothing links here, and a board
                // post opens inside the board page itself.
                Route{.path = QStringLiteral("/board/:index")},
                Route{.path = QStringLiteral("/notes"),
                      .page = page<NoteScreen>(),
                      .onExit = saveNoteBeforeLeaving},
                Route{.path = QStringLiteral("/extension"),
                      .page = interimPage(QStringLiteral("ExtensionScreen"))},
                Route{.path = QStringLiteral("/settings"), .page = page<SettingScreen>()},
            },
    });
    return table;
}

} // namespace hl
