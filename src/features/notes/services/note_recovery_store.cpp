#include "features/notes/services/note_recovery_store.h"

#include "base/io/off_thread.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace hl {

namespace {

const QString recoveryUserKey = QStringLiteral("user_id");
const QString recoveryContentKey = QStringLiteral("content");

bool writeCopy(const QString &folder, const QString &path, const QString &userId, const QJsonArray &content)
{
    if (path.isEmpty() || !QDir().mkpath(folder))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QJsonObject copy{{recoveryUserKey, userId}, {recoveryContentKey, content}};
    file.write(QJsonDocument(copy).toJson(QJsonDocument::Compact));
    if (!file.commit())
        return false;
    // The copy holds what the user typed: nobody else needs to read it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

} // namespace

struct NoteRecoveryStore::Worker
{
    // The work asked per note and not finished, so that a read waits only when it must. Shared with
    // the work itself, which may end after the store has gone.
    struct Unfinished
    {
        QMutex mutex;
        QHash<QString, int> counts;
    };

    // Counts one piece of work on a note while it lives.
    class Asked
    {
    public:
        Asked(std::shared_ptr<Unfinished> unfinished, QString noteId)
            : m_unfinished(std::move(unfinished)), m_noteId(std::move(noteId))
        {
            const QMutexLocker lock(&m_unfinished->mutex);
            ++m_unfinished->counts[m_noteId];
        }
        ~Asked()
        {
            const QMutexLocker lock(&m_unfinished->mutex);
            if (--m_unfinished->counts[m_noteId] == 0)
                m_unfinished->counts.remove(m_noteId);
        }
        Asked(const Asked &) = delete;
        Asked &operator=(const Asked &) = delete;

    private:
        std::shared_ptr<Unfinished> m_unfinished;
        QString m_noteId;
    };

    std::shared_ptr<Asked> ask(const QString &noteId) { return std::make_shared<Asked>(unfinished, noteId); }

    bool isBusyWith(const QString &noteId)
    {
        const QMutexLocker lock(&unfinished->mutex);
        return unfinished->counts.contains(noteId);
    }

    std::shared_ptr<Unfinished> unfinished = std::make_shared<Unfinished>();
    OrderedWork work;
};

NoteRecoveryStore::NoteRecoveryStore(QString folder)
    : m_folder(folder.isEmpty()
                   ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/note-recovery"
                   : std::move(folder))
    , m_worker(std::make_shared<Worker>())
{
}

QString NoteRecoveryStore::fileOf(const QString &noteId) const
{
    static const QRegularExpression plainId(QStringLiteral("^[A-Za-z0-9-]{1,64}$"));
    if (!plainId.match(noteId).hasMatch())
        return {};
    return m_folder + u'/' + noteId + u".json";
}

bool NoteRecoveryStore::write(const QString &userId, const QString &noteId, const QJsonArray &content) const
{
    return writeCopy(m_folder, fileOf(noteId), userId, content);
}

QCoro::Task<NoteRecoveryStore::Kept>
NoteRecoveryStore::keep(QString userId, QString noteId,
                        std::function<std::optional<QJsonArray>()> unsaved) const
{
    const QString path = fileOf(noteId);
    if (path.isEmpty())
        co_return Kept::Failed;
    // The work holds no copy of the store: the last copy going on the worker would wait for itself.
    auto asked = m_worker->ask(noteId);
    // Named before awaiting: g++ 12 mishandles temporaries built inside a co_await expression.
    QCoro::Task<Kept> keeping = m_worker->work.run(
        [folder = m_folder, path, asked, userId = std::move(userId), unsaved = std::move(unsaved)] {
            const std::optional<QJsonArray> content = unsaved();
            if (!content)
                return !QFile::exists(path) || QFile::remove(path) ? Kept::Removed : Kept::Failed;
            return writeCopy(folder, path, userId, *content) ? Kept::Written : Kept::Failed;
        });
    co_return co_await std::move(keeping);
}

void NoteRecoveryStore::remove(const QString &noteId) const
{
    const QString path = fileOf(noteId);
    if (path.isEmpty())
        return;
    auto asked = m_worker->ask(noteId);
    m_worker->work.post([path, asked] { QFile::remove(path); });
}

std::optional<QJsonArray> NoteRecoveryStore::read(const QString &userId, const QString &noteId) const
{
    const QString path = fileOf(noteId);
    if (path.isEmpty())
        return std::nullopt;
    if (m_worker->isBusyWith(noteId)) {
        // What that work wrote or removed is what must be read.
        m_worker->work.waitForDone();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject copy = QJsonDocument::fromJson(file.readAll()).object();
    if (copy.value(recoveryUserKey).toString() != userId || !copy.value(recoveryContentKey).isArray())
        return std::nullopt;
    return copy.value(recoveryContentKey).toArray();
}

} // namespace hl
