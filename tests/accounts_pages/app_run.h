#pragma once

#include "features/shell/services/auto_updater_service.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class QWidget;

namespace hl {
class Hearthloom;
class Startup;
namespace backend {
class SupabaseClient;
}
} // namespace hl

// A run of the app as main() starts it, on the process's container, over the local backend: its
// session and reset-link verifier kept in `secretFile`, toasts going to the process's notification
// service, and an updater that looks nowhere. When it ends, the container goes with it.
class AppRun
{
public:
    AppRun(const QString &secretFile, const QStringList &arguments);
    ~AppRun();

    AppRun(const AppRun &) = delete;
    AppRun &operator=(const AppRun &) = delete;

    std::optional<int> exitCode() const { return m_exitCode; }
    // What the running app does with the arguments a later start of the program handed over.
    void takeLaterStart(const QStringList &arguments);
    // Signs out as the user does: the account menu of the rail, then "yes" in the confirmation.
    // False when a step of the way is missing.
    bool signOut();
    hl::Hearthloom *window() const;
    hl::backend::SupabaseClient &client() const;
    // The main window's location and the page it shows (inside the rail's frame or not).
    QString location() const;
    QWidget *page() const;
    QWidget *frame() const;

private:
    QTemporaryDir m_folder;
    hl::AutoUpdaterService m_updater;
    std::unique_ptr<hl::Startup> m_startup;
    std::optional<int> m_exitCode;
};
