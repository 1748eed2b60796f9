#pragma once

#include "base/state/provider.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace hl {

class VirtualEnvironment;

// Holds the one shared environment of the automation page: prepares it on first use (overlapping
// first calls share one preparation), installs packages into it and deletes it when the page goes.
class VirtualEnvironmentManager : public QObject
{
    Q_OBJECT
public:
    // Environments are made in `baseFolder` (the app's local data folder), never the working folder.
    explicit VirtualEnvironmentManager(QString baseFolder, QObject *parent = nullptr);
    ~VirtualEnvironmentManager() override;

    // The interpreter the user set ("Set Python Path"); empty to use python3 found on PATH.
    void setUserPythonPath(QString path);
    // The interpreter that both the availability check runs and new environments are made from.
    QString systemPythonPath() const;
    // Whether that interpreter answers --version.
    QCoro::Task<bool> isPythonInstalled();

    QCoro::Task<std::shared_ptr<VirtualEnvironment>> getVirtualEnvironment();
    QCoro::Task<QString> getPythonPath();
    // Installs one package, NAME or NAME==VERSION, from pip's own configured index. Throws
    // AppException for any other text and when pip fails.
    QCoro::Task<void> installPackage(QString packageSpec);
    // Waits for the children of the environment to end; then, when this program made its folder,
    // moves the folder aside at once, forgets the environment (whoever asks from then on gets a new
    // one in the usual place) and deletes the moved folder on a worker thread. A folder that cannot
    // be moved aside is kept, and so is the environment.
    QCoro::Task<void> cleanup();

Q_SIGNALS:
    void preparationEnded();

private:
    QCoro::Task<std::shared_ptr<VirtualEnvironment>> prepare();
    QCoro::Task<std::optional<QString>> moveEnvironmentAside();
    void sweepLeftovers();

    QString m_baseFolder;
    QString m_userPythonPath;
    std::shared_ptr<VirtualEnvironment> m_environment;
    bool m_preparing = false;
    bool m_swept = false;
};

// The manager of the app's local data folder.
extern const Provider<std::shared_ptr<VirtualEnvironmentManager>> virtualEnvironmentManagerProvider;

} // namespace hl
