#include "features/automation/services/virtual_environment_manager.h"

#include "base/async/spawn.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/io/file_work.h"
#include "base/log/console.h"
#include "features/automation/services/pip_command.h"
#include "features/automation/services/process_run.h"
#include "features/automation/services/virtual_environment.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <utility>

namespace hl {

const Provider<std::shared_ptr<VirtualEnvironmentManager>> virtualEnvironmentManagerProvider{[](Ref &) {
    return std::make_shared<VirtualEnvironmentManager>(
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}};

namespace {

// Folders tried beside a taken one before giving up.
constexpr int folderAttempts = 100;

// Takes only the folder's name, so that it may outlive the manager that moved the folder aside.
QCoro::Task<void> removeMovedAside(QString folder)
{
    QCoro::Task<FileWorkResult> removing = removeFolderOffThread(folder);
    const FileWorkResult removed = co_await std::move(removing);
    if (!removed.ok())
        throw AppException(QStringLiteral("Could not delete the virtual environment ") % folder %
                           QStringLiteral(": ") % removed.errorString);
}

} // namespace

VirtualEnvironmentManager::VirtualEnvironmentManager(QString baseFolder, QObject *parent)
    : QObject(parent), m_baseFolder(std::move(baseFolder))
{
}

VirtualEnvironmentManager::~VirtualEnvironmentManager() = default;

void VirtualEnvironmentManager::setUserPythonPath(QString path)
{
    m_userPythonPath = path.trimmed();
}

QString VirtualEnvironmentManager::systemPythonPath() const
{
    if (!m_userPythonPath.isEmpty())
        return m_userPythonPath;
    const QString found = QStandardPaths::findExecutable(QStringLiteral("python3"));
    return found.isEmpty() ? QStringLiteral("python3") : found;
}

QCoro::Task<bool> VirtualEnvironmentManager::isPythonInstalled()
{
    const ProcessRun run = co_await runToCompletion(systemPythonPath(), versionArguments(),
                                                    QProcessEnvironment::systemEnvironment());
    co_return run.succeeded();
}

QCoro::Task<std::shared_ptr<VirtualEnvironment>> VirtualEnvironmentManager::getVirtualEnvironment()
{
    while (m_preparing)
        co_await qCoro(this, &VirtualEnvironmentManager::preparationEnded);
    // Copied into a local before co_return: a member named there would be moved out by GCC 12.
    if (std::shared_ptr<VirtualEnvironment> held = m_environment)
        co_return held;
    m_preparing = true;
    std::shared_ptr<VirtualEnvironment> prepared;
    std::exception_ptr failure;
    try {
        auto result = co_await prepare();
        prepared = std::move(result);
    } catch (...) {
        failure = std::current_exception();
    }
    m_preparing = false;
    m_environment = prepared;
    Q_EMIT preparationEnded();
    if (failure) {
        printWarning(QStringLiteral("Error in virtual environment creation: ") + errorText(failure));
        std::rethrow_exception(failure);
    }
    co_return prepared;
}

QCoro::Task<std::shared_ptr<VirtualEnvironment>> VirtualEnvironmentManager::prepare()
{
    sweepLeftovers();
    const QString python = systemPythonPath();
    for (int attempt = 0; attempt < folderAttempts; ++attempt) {
        QString directory = m_baseFolder % QStringLiteral("/venv_") % VirtualEnvironment::name;
        if (attempt > 0)
            directory += u'_' + QString::number(attempt);
        auto environment = std::make_shared<VirtualEnvironment>(directory);
        if (!environment->exists()) {
            co_await environment->create(python);
            co_return environment;
        }
        // Reused only when this program made it from the same interpreter and it still answers;
        // anything else is left exactly as it is and a new folder is made beside it.
        const bool ours = environment->hasMarker() && environment->madeFrom() == python;
        bool usable = false;
        if (ours)
            usable = co_await environment->isUsable();
        if (usable) {
            printLine(QStringLiteral("Using existing virtual environment"));
            co_return environment;
        }
        printLine(QStringLiteral("Leaving ") % directory % QStringLiteral(" as it is: ") %
                  (ours ? QStringLiteral("its interpreter does not answer")
                        : QStringLiteral("this program did not make it from ") + python));
    }
    throw AppException(QStringLiteral("Failed to create virtual environment: no free folder in ") +
                       m_baseFolder);
}

QCoro::Task<QString> VirtualEnvironmentManager::getPythonPath()
{
    const auto environment = co_await getVirtualEnvironment();
    co_return environment->getPythonExecutablePath();
}

QCoro::Task<void> VirtualEnvironmentManager::installPackage(QString packageSpec)
{
    if (!isAcceptedPackageSpec(packageSpec))
        throw AppException(refusedPipCommandText());
    const auto environment = co_await getVirtualEnvironment();
    QStringList pipArguments;
    pipArguments << QStringLiteral("install") << packageSpec << QStringLiteral("--no-cache-dir");
    const ProcessRun run =
        co_await runToCompletion(environment->getPipPath(), pipArguments, environment->getEnvironment(),
                                 [&environment](QProcess *child) { environment->adopt(child); });
    if (!run.succeeded()) {
        const QString why = run.started ? pipFailureText(QString::fromUtf8(run.standardError)) : run.startError;
        throw AppException(QStringLiteral("Failed to install ") % packageSpec % QStringLiteral(": ") % why);
    }
}

void VirtualEnvironmentManager::sweepLeftovers()
{
    // Once per run, before anything of this run can have been moved aside.
    if (std::exchange(m_swept, true))
        return;
    const QStringList leftovers = VirtualEnvironment::movedAsideIn(m_baseFolder);
    for (const QString &folder : leftovers) {
        printLine(QStringLiteral("Deleting a virtual environment an earlier run left behind: ") + folder);
        spawn(removeMovedAside(folder), QStringLiteral("Error deleting a left-behind virtual environment: "));
    }
}

QCoro::Task<std::optional<QString>> VirtualEnvironmentManager::moveEnvironmentAside()
{
    while (m_preparing)
        co_await qCoro(this, &VirtualEnvironmentManager::preparationEnded);
    const auto environment = m_environment;
    if (!environment)
        co_return std::nullopt;
    co_await environment->childrenEnded();
    // Another clean-up moved it while this one waited; a page may have a new one in its place by now.
    if (m_environment != environment)
        co_return std::nullopt;
    // No wait between the children's end and the rename, nor between the rename and forgetting it:
    // nobody starts a child from the folder as it goes, nor prepares in its place before it has gone.
    std::optional<QString> aside = environment->moveAside();
    m_environment.reset();
    co_return aside;
}

QCoro::Task<void> VirtualEnvironmentManager::cleanup()
{
    QCoro::Task<std::optional<QString>> moving = moveEnvironmentAside();
    const std::optional<QString> aside = co_await std::move(moving);
    if (!aside)
        co_return;
    // Neither the event loop nor a page that makes a new environment meanwhile waits for this; nothing
    // from here on touches the manager.
    QCoro::Task<void> removing = removeMovedAside(*aside);
    co_await std::move(removing);
}

} // namespace hl

#include "moc_virtual_environment_manager.cpp"
