#pragma once

#include "base/state/provider.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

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
    // Waits for the children of the environment to end, deletes its folder when this program made
    // it, and forgets it. A failed deletion keeps it.
    QCoro::Task<void> cleanup();

Q_SIGNALS:
    void preparationEnded();

private:
    QCoro::Task<std::shared_ptr<VirtualEnvironment>> prepare();

    QString m_baseFolder;
    QString m_userPythonPath;
    std::shared_ptr<VirtualEnvironment> m_environment;
    bool m_preparing = false;
};

// The manager of the app's local data folder.
extern const Provider<std::shared_ptr<VirtualEnvironmentManager>> virtualEnvironmentManagerProvider;

} // namespace hl
