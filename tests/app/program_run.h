#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A user's installation of the program for tests that start it as a real process: a copy of the
// program beside its settings, and a home, config and runtime folder of its own (nothing in them at
// first, as on a first start). No keyring answers there, so the session is kept in the owner-only file
// secretFile().
class ProgramHome
{
public:
    // `env`: the settings file's text; by default it names the local backend.
    explicit ProgramHome(const QString &env = {});

    QString secretFile() const;
    QProcessEnvironment environment() const;
    QString program() const;

private:
    QTemporaryDir m_folder;
};

// One start of the program in a ProgramHome, under the offscreen platform; its output is collected.
class ProgramRun
{
public:
    ProgramRun(const ProgramHome &home, const QStringList &arguments);
    ~ProgramRun();

    ProgramRun(const ProgramRun &) = delete;
    ProgramRun &operator=(const ProgramRun &) = delete;

    // Waits until the output holds `line` as a whole line; false when the time is up or the program
    // ended without it.
    bool waitForLine(const QString &line, int timeoutMs = 60000);
    // Waits for the program to end; false when it is still running after the time limit.
    bool waitForExit(int timeoutMs = 60000);
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // Asks the program to end, as the system does when the session ends (SIGTERM).
    void terminate() { m_process.terminate(); }
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    QStringList lines();

private:
    QProcess m_process;
    QByteArray m_output;
};
