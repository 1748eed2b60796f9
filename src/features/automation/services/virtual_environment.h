#pragma once

#include <QCoroTask>
#include <QObject>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>

#include <optional>

class QProcess;

namespace hl {

// One folder made with `python -m venv`, from which every Python child of the automation page runs.
// Only a folder this program made carries the marker file; only such a folder is reused or deleted,
// and never while a child started from it still runs.
class VirtualEnvironment : public QObject
{
    Q_OBJECT
public:
    static inline const QString name = QStringLiteral("shared_environment");
    static inline const QString markerFileName = QStringLiteral(".made-by-hearthloom");

    explicit VirtualEnvironment(QString directory, QObject *parent = nullptr);

    QString directory() const { return m_directory; }
    QString binPath() const;
    QString getPythonExecutablePath() const;
    QString getPipPath() const;
    bool exists() const;
    bool hasMarker() const;
    // The interpreter the folder was made from, as its marker records it; empty without a marker.
    QString madeFrom() const;

    // The variables of every child: the process's own, with the environment's bin folder first in
    // PATH and nothing from outside steering the interpreter or pip elsewhere.
    QProcessEnvironment getEnvironment() const;

    // Makes the folder (which must not exist yet), marks it, runs `systemPython -m venv` into it and
    // checks the result. A folder whose creation failed is removed again. Throws AppException.
    QCoro::Task<void> create(QString systemPython);

    // Whether the folder carries the marker, holds its interpreter and pip, and the interpreter
    // answers --version.
    QCoro::Task<bool> isUsable();

    // Tracks a child started from this environment until it has ended (or is destroyed).
    void adopt(QProcess *child);
    int runningChildren() const { return int(m_children.size()); }
    QCoro::Task<void> childrenEnded();

    // When this program made the folder, renames it beside itself under a name no environment takes
    // and gives that name; none when the folder is not there or is left alone. The usual place is
    // free again at once, however long deleting the moved folder then takes. Call it only once every
    // child has ended: a running interpreter would lose its files. Throws AppException when the
    // folder cannot be renamed.
    std::optional<QString> moveAside();
    // The folders in `baseFolder` that moveAside made and nobody deleted: left behind by a run that
    // ended first.
    static QStringList movedAsideIn(const QString &baseFolder);

Q_SIGNALS:
    void childrenChanged();

private:
    void release(QProcess *child);

    QString m_directory;
    QSet<QProcess *> m_children;
};

} // namespace hl
