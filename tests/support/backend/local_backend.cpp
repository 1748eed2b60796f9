/*
 * Runs one local backend process per test program over a temporary data folder, and reaches it by
 * HTTP, by SQL and through its files. The first instance() call fills the folder from a template,
 * starts the process and reads its URL and keys; a failed start is remembered and thrown at later
 * calls too. Settings are command-line arguments, so changing one stops the process and starts it
 * again on the same folder and port. SQL goes straight to the cluster as the postgres user, past
 * the gateway that request() talks to.
 */
#include "support/backend/local_backend.h"

#include "support/backend/http_exchange.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QUuid>

#include <libpq-fe.h>

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <sys/prctl.h>
#include <vector>

namespace hl::test {

namespace {

// PostgreSQL ended the statement to break a deadlock with another transaction.
class DeadlockDetected : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One limit for the whole wait for the ready line: output that arrives meanwhile does not extend
// it.
constexpr int startTimeoutMs = 180000;

LocalBackend *runningBackend = nullptr;

// Run by QCoreApplication's destructor. A static object would be destroyed later, when the
// application that QProcess and the network manager need is gone.
void stopAtExit()
{
    delete runningBackend;
    runningBackend = nullptr;
}

// The form JWTs use: the bytes FB FF give "-_8" here, where plain base64 gives "+/8=".
QByteArray base64Url(const QByteArray &data)
{
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Gives a parameter in PostgreSQL's text format. JSON needs its own cases because
// QVariant::toString() yields nothing for an object or array; a number or a bool falls to the
// default, so 42 becomes "42" and true becomes "true". The text is passed on as a C string, so a
// zero byte in a byte array would end it.
QByteArray paramText(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QJsonObject:
        return QJsonDocument(value.toJsonObject()).toJson(QJsonDocument::Compact);
    case QMetaType::QJsonArray:
        return QJsonDocument(value.toJsonArray()).toJson(QJsonDocument::Compact);
    case QMetaType::QByteArray:
        return value.toByteArray();
    default:
        return value.toString().toUtf8();
    }
}

// Starts a backend on `dataDir` and waits for its ready line; the caller stops it. Empty on success,
// else what went wrong.
QString startAndWaitReady(QProcess &process, const QStringList &arguments, QUrl &url, QString &anonKey)
{
    process.start(QStringLiteral(HL_LOCALBACKEND_PATH), arguments);
    static const QRegularExpression readyLine(QStringLiteral("ready at (http://\\S+)"));
    static const QRegularExpression keyLine(QStringLiteral("^anon key: (\\S+)"));
    QDeadlineTimer deadline(startTimeoutMs);
    // `url` must be empty on entry, or nothing is waited for. The key line has to come before the
    // ready line or in the same batch of output, since reading stops once the URL is known.
    while (url.isEmpty()) {
        // Buffered lines are looked for first: waiting for new output while a whole line is
        // already at hand could use up the limit. Half a line just leads to another round.
        if (!process.canReadLine() &&
            !process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            // The wait fails both when the process ends and when time runs out; the process state
            // tells which.
            return process.state() == QProcess::NotRunning ? QStringLiteral("it exited")
                                                           : QStringLiteral("time limit");
        }
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            if (const auto match = keyLine.match(line); match.hasMatch())
                anonKey = match.captured(1);
            if (const auto match = readyLine.match(line); match.hasMatch())
                url = QUrl(match.captured(1));
        }
    }
    return {};
}

// Sets mode 0755, so that other users may enter and list the folder but not write to it;
// QTemporaryDir makes its folder for the owner alone.
void openToOthers(const QString &folder)
{
    // The cluster runs as the postgres user when the tests run as root.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

// A backend's first start makes its cluster and applies every migration, most of the time a start
// takes. Test areas start one each (and more on restarts), so the first start of a build's backend
// fills a data folder that later ones copy: one per backend program, kept in the build folder, made
// under a lock so that areas run side by side make it once. Empty on success, else why not.
QString copyDataFolderTemplate(const QString &dataDir)
{
    const QFileInfo program(QStringLiteral(HL_LOCALBACKEND_PATH));
    const QDir root(QStringLiteral(HL_BINARY_DIR "/test-data-template"));
    if (!root.mkpath(QStringLiteral(".")))
        return QStringLiteral("cannot create %1").arg(root.path());
    QLockFile lock(root.filePath(QStringLiteral("lock")));
    // With the default stale time of 30 seconds another process could take the lock while a
    // template is still being made. It is held until this function returns, so no one clears the
    // template while it is being copied either.
    lock.setStaleLockTime(0);
    if (!lock.lock())
        return QStringLiteral("cannot lock %1").arg(lock.fileName());
    // A program of 1000 bytes last modified 5 ms after the epoch gives "1000-5"; a rebuilt program
    // gets another key and so a fresh template.
    const QString key = QStringLiteral("%1-%2").arg(program.size()).arg(program.lastModified().toMSecsSinceEpoch());
    const QString made = root.filePath(key);
    const QString data = made + QStringLiteral("/data");
    // The marker file, not the folder, says that a template is complete: the failures below return
    // without writing it, and the next caller starts over.
    if (!QFileInfo::exists(made + QStringLiteral("/ready"))) {
        // Folders of earlier programs, or one left half made.
        for (const QString &old : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(root.filePath(old)).removeRecursively();
        if (!QDir().mkpath(data))
            return QStringLiteral("cannot create %1").arg(data);
        openToOthers(made);
        openToOthers(data);
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        QUrl url;
        QString anonKey;
        const QString failure = startAndWaitReady(
            process, {QStringLiteral("--data-dir"), data, QStringLiteral("--port"), QStringLiteral("0"),
                      QStringLiteral("--throwaway-data")},
            url, anonKey);
        // The cluster's files make a consistent copy only once its server has ended, so the
        // process is stopped before the template is marked ready.
        process.terminate();
        if (!process.waitForFinished(60000))
            return QStringLiteral("the backend making the template did not stop");
        if (!failure.isEmpty())
            return QStringLiteral("the backend making the template did not get ready (%1)").arg(failure);
        QFile ready(made + QStringLiteral("/ready"));
        if (!ready.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write %1").arg(ready.fileName());
    }
    // cp keeps the owners (the cluster's files belong to postgres when the tests run as root).
    QProcess copy;
    copy.setProcessChannelMode(QProcess::ForwardedChannels);
    // The trailing "/." copies the contents into the existing `dataDir` rather than a "data"
    // folder inside it. -a also keeps the modes, and PostgreSQL refuses a cluster folder that is
    // open to others.
    copy.start(QStringLiteral("cp"), {QStringLiteral("-a"), data + QStringLiteral("/."), dataDir});
    if (!copy.waitForFinished(60000) || copy.exitStatus() != QProcess::NormalExit || copy.exitCode() != 0)
        return QStringLiteral("cannot copy %1 to %2").arg(data, dataDir);
    return {};
}

} // namespace

LocalBackend &LocalBackend::instance()
{
    // The pointer and the exit routine are set before start(), so a failed start is cleaned up as
    // well, and later calls throw its stored message instead of trying again.
    if (!runningBackend) {
        runningBackend = new LocalBackend();
        qAddPostRoutine(stopAtExit);
        runningBackend->start();
    }
    if (!runningBackend->m_startFailure.isEmpty())
        throw std::runtime_error(runningBackend->m_startFailure.toStdString());
    return *runningBackend;
}

LocalBackend::LocalBackend() : m_dataDir(QDir::tempPath() + QStringLiteral("/hl-backend-XXXXXX"))
{
}

LocalBackend::~LocalBackend()
{
    stop();
}

// Reports failure through m_startFailure instead of throwing; instance() and restart() turn that
// into an exception. The settings are read here, so they have to be set before the call.
void LocalBackend::start(quint16 port)
{
    if (!m_dataDir.isValid()) {
        m_startFailure = QStringLiteral("cannot create a temporary data folder");
        return;
    }
    openToOthers(m_dataDir.path());
    // Only a first start finds the folder empty. On a restart it holds the tests' data, which the
    // template must not overwrite.
    if (QDir(m_dataDir.path()).isEmpty()) {
        if (const QString failure = copyDataFolderTemplate(m_dataDir.path()); !failure.isEmpty()) {
            m_startFailure = QStringLiteral("the local backend's data folder: ") + failure;
            return;
        }
    }
    m_process = std::make_unique<QProcess>();
    // Only standard error goes straight to the console; standard output stays a pipe, as the ready
    // line is read from it.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Should the test process die without cleaning up (a crash, an abort), the gateway goes too
    // and stops its cluster, instead of living on.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // The folder goes when the tests end: flushing every write to disk would only slow them down.
    QStringList arguments{QStringLiteral("--data-dir"), m_dataDir.path(), QStringLiteral("--port"),
                          QString::number(port), QStringLiteral("--throwaway-data")};
    if (m_confirmEmail)
        arguments << QStringLiteral("--confirm-email");
    if (m_maxRows > 0)
        arguments << QStringLiteral("--max-rows") << QString::number(m_maxRows);
    if (!m_exposedSchemas.isEmpty())
        arguments << QStringLiteral("--exposed-schemas") << m_exposedSchemas.join(QLatin1Char(','));
    if (const QString failure = startAndWaitReady(*m_process, arguments, m_url, m_anonKey); !failure.isEmpty()) {
        m_startFailure = QStringLiteral("the local backend did not get ready (%1); data folder kept at %2")
                             .arg(failure, m_dataDir.path());
        // The message names the folder, so it has to outlast this object.
        m_dataDir.setAutoRemove(false);
        return;
    }
    // Later output (mail links and the like) goes on to the test's console.
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, m_process.get(), [this] {
        // Connected only after the start: earlier, this slot would have taken the lines
        // startAndWaitReady() looks for.
        const QByteArray output = m_process->readAllStandardOutput();
        std::fwrite(output.constData(), 1, size_t(output.size()), stdout);
    });

    // Read after the ready line and again on a restart, so the keys used for signing are those of
    // the running backend.
    QFile secrets(m_dataDir.filePath(QStringLiteral("secrets.json")));
    if (!secrets.open(QIODevice::ReadOnly)) {
        m_startFailure = QStringLiteral("the local backend wrote no secrets.json");
        return;
    }
    const QJsonObject json = QJsonDocument::fromJson(secrets.readAll()).object();
    m_serviceKey = json.value(QStringLiteral("service_role_key")).toString();
    m_jwtSecret = json.value(QStringLiteral("jwt_secret")).toString().toUtf8();
}

// Used by the destructor and by restart(), and does nothing to a process that is absent or already
// ended. SIGTERM lets the gateway stop its cluster in order; SIGKILL follows only after a minute
// without an exit.
void LocalBackend::stop()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(60000))
            m_process->kill();
        m_process->waitForFinished(5000);
    }
    // The connection and the network manager may hold sockets to the ended process. Both are
    // created anew on next use, so a restart needs no further step.
    m_connection.reset();
    m_process.reset();
    m_network.reset();
    // Once a test class has failed the folder stays on disk, even if this stop is part of a
    // restart.
    if (failedClassCount() > 0 && m_dataDir.isValid()) {
        m_dataDir.setAutoRemove(false);
        std::fprintf(stderr, "local backend data kept for inspection: %s\n", qPrintable(m_dataDir.path()));
    }
}

void LocalBackend::restart()
{
    // The port is taken before the URL is cleared, and the URL is cleared because
    // startAndWaitReady() would otherwise return at once. With the port kept, clients built on the
    // old URL reach the new process.
    const quint16 port = quint16(m_url.port());
    stop();
    m_url.clear();
    start(port);
    if (!m_startFailure.isEmpty())
        throw std::runtime_error(m_startFailure.toStdString());
}

// Ends the database server without an orderly shutdown, while the gateway process is left alone.
// The pid returned is the killed server's, which can be compared with a later databaseServerPid().
qint64 LocalBackend::killDatabase()
{
    const qint64 pid = databaseServerPid();
    // The check on the pid matters: kill() with 0 would signal the test's own process group, and
    // with -1 every process it may signal.
    if (pid <= 0 || ::kill(pid_t(pid), SIGKILL) != 0)
        throw std::runtime_error("the cluster's server cannot be killed");
    // libpq would still report this connection as good until a query failed on it.
    m_connection.reset();
    return pid;
}

// PostgreSQL writes its pid on the first line of this file. A missing file or a line that is no
// number gives 0.
qint64 LocalBackend::databaseServerPid() const
{
    QFile pidFile(m_dataDir.filePath(QStringLiteral("pg/postmaster.pid")));
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    return pidFile.readLine().trimmed().toLongLong();
}

// Like the two setters below, restarts only on a real change, as a restart is slow. The field is
// set first because start() builds the arguments from it. Rows and files in the data folder
// survive, while open SQL connections do not.
void LocalBackend::requireEmailConfirmation(bool required)
{
    if (required == m_confirmEmail)
        return;
    m_confirmEmail = required;
    restart();
}

void LocalBackend::setMaxRows(qint64 rows)
{
    if (rows == m_maxRows)
        return;
    m_maxRows = rows;
    restart();
}

void LocalBackend::exposeSchemas(const QStringList &schemas)
{
    if (schemas == m_exposedSchemas)
        return;
    m_exposedSchemas = schemas;
    restart();
}

// Gives the paths of the mails in file name order, which lastLinkMailedTo() relies on when it
// takes the last as the newest.
QStringList LocalBackend::mailsTo(const QString &email) const
{
    QStringList mails;
    const QDir outbox(m_dataDir.filePath(QStringLiteral("outbox")));
    for (const QString &name : outbox.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        QFile file(outbox.filePath(name));
        if (file.open(QIODevice::ReadOnly) &&
            file.readAll().contains(QByteArray("To: " + email.toUtf8() + "\r\n")))
            mails << outbox.filePath(name);
    }
    return mails;
}

QUrl LocalBackend::lastLinkMailedTo(const QString &email) const
{
    const QStringList mails = mailsTo(email);
    if (mails.isEmpty())
        return {};
    QFile file(mails.last());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression link(QStringLiteral("http://\\S+/auth/v1/verify\\?\\S+"));
    // Without a match the captured text is empty and so is the URL. Strict mode keeps the link as
    // mailed instead of mending it.
    return QUrl(link.match(QString::fromUtf8(file.readAll())).captured(0), QUrl::StrictMode);
}

// Lists the files on disk, not the table rows: a file is named by its object's id and shown as
// "bucket/name", or as "?" and the file name when no row has that id. The result is sorted, so it
// can be compared directly.
QStringList LocalBackend::storedObjects()
{
    QStringList objects;
    const QDir folder(m_dataDir.filePath(QStringLiteral("objects")));
    for (const QString &file : folder.entryList(QDir::Files | QDir::Hidden)) {
        // The id is compared as text, because casting a file name that is no UUID would make the
        // query fail.
        const QString name = sqlValue(
            QStringLiteral("select bucket_id || '/' || name from storage.objects where id::text = $1"),
            {file});
        objects << (name.isNull() ? QLatin1Char('?') + file : name);
    }
    objects.sort();
    return objects;
}

QByteArray LocalBackend::connectionInfo() const
{
    // A host that is an absolute path makes libpq use the Unix socket in that folder, so no TCP
    // port is needed.
    return QStringLiteral("host='%1' dbname=postgres user=postgres")
        .arg(m_dataDir.filePath(QStringLiteral("run")))
        .toUtf8();
}

// Builds a JWT from the claims exactly as given, so expired or odd ones can be signed too. The
// signature covers the encoded header and payload with the dot between them. A finished start is
// needed, since that is when the secret is read.
QString LocalBackend::signClaims(const QJsonObject &claims) const
{
    const QByteArray header = base64Url(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray input = header + '.' + base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const QByteArray signature =
        QMessageAuthenticationCode::hash(input, m_jwtSecret, QCryptographicHash::Sha256);
    return QString::fromLatin1(input + '.' + base64Url(signature));
}

// Signs a user token without a sign-in: nothing is stored, and the random session_id belongs to no
// recorded session. A negative lifetime gives an expired token: at time 1000, -60 sets exp to 940.
QString LocalBackend::mintToken(const QString &userId, const QString &email, qint64 lifetimeSecs) const
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return signClaims(QJsonObject{
        {QStringLiteral("iss"), QString(m_url.toString() + QStringLiteral("/auth/v1"))},
        {QStringLiteral("sub"), userId},
        {QStringLiteral("aud"), QStringLiteral("authenticated")},
        {QStringLiteral("exp"), now + lifetimeSecs},
        {QStringLiteral("iat"), now},
        {QStringLiteral("email"), email},
        {QStringLiteral("phone"), QString()},
        {QStringLiteral("app_metadata"),
         QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")},
                     {QStringLiteral("providers"), QJsonArray{QStringLiteral("email")}}}},
        {QStringLiteral("user_metadata"), QJsonObject()},
        {QStringLiteral("role"), QStringLiteral("authenticated")},
        {QStringLiteral("aal"), QStringLiteral("aal1")},
        {QStringLiteral("session_id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
        {QStringLiteral("is_anonymous"), false},
    });
}

// Inserts the user directly instead of calling the sign-up endpoint, with the address already
// confirmed. Cost 4 is the lowest bcrypt allows, which keeps creating and signing in many users
// quick.
QString LocalBackend::createUser(const QString &email, const QString &password)
{
    return sqlValue(
        QStringLiteral(
            "insert into auth.users (email, encrypted_password, email_confirmed_at, raw_app_meta_data) "
            "values ($1, extensions.crypt($2, extensions.gen_salt('bf', 4)), now(), "
            "'{\"provider\":\"email\",\"providers\":[\"email\"]}') returning id"),
        {email, password});
}

// Goes through the real token endpoint, with the anon key as bearer since there is no token yet.
// Any answer but a 200 with a token throws, so callers need not check for an empty one.
QString LocalBackend::signIn(const QString &email, const QString &password)
{
    const QJsonObject credentials{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    const HttpReply reply = request("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                                    QJsonDocument(credentials).toJson(QJsonDocument::Compact));
    const QString token = reply.json().object().value(QStringLiteral("access_token")).toString();
    if (reply.status != 200 || token.isEmpty())
        throw std::runtime_error("sign-in of " + email.toStdString() +
                                 " failed: " + reply.body.toStdString());
    return token;
}

void LocalBackend::ConnectionCloser::operator()(pg_conn *connection) const
{
    PQfinish(connection);
}

PGconn *LocalBackend::connection()
{
    // PQstatus() only repeats what the last call found and does not ask the server, so a
    // connection lost since then shows only when a query fails; the call after that reconnects.
    if (m_connection && PQstatus(m_connection.get()) == CONNECTION_OK)
        return m_connection.get();
    m_connection.reset(PQconnectdb(connectionInfo().constData()));
    if (PQstatus(m_connection.get()) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before the connection is closed.
        const std::string message = PQerrorMessage(m_connection.get());
        m_connection.reset();
        throw std::runtime_error("cannot reach the test cluster: " + message);
    }
    // Notices would otherwise be printed to standard error.
    PQsetNoticeProcessor(
        m_connection.get(), [](void *, const char *) {}, nullptr);
    return m_connection.get();
}

// Runs a query and returns its rows as text, throwing on an SQL error. With parameters it must be
// a single statement; without them a script of several may be given, of which only the last result
// is returned.
QList<QStringList> LocalBackend::sql(const QString &query, const QVariantList &params)
{
    PGconn *pg = connection();
    // `values` points into the bytes held by `texts`, so both have to live until the query has
    // run.
    std::vector<QByteArray> texts;
    std::vector<const char *> values;
    texts.reserve(size_t(params.size()));
    for (const QVariant &param : params) {
        texts.push_back(paramText(param));
        // An invalid QVariant is sent as SQL NULL, while an empty string stays an empty string.
        values.push_back(param.isNull() ? nullptr : texts.back().constData());
    }
    // Without parameters the text may hold several statements (set-up scripts).
    PGresult *result = params.isEmpty() ? PQexec(pg, query.toUtf8().constData())
                                        : PQexecParams(pg, query.toUtf8().constData(), int(values.size()),
                                                       nullptr, values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        // The message is copied and the state compared before PQclear() frees the result both
        // belong to.
        const std::string message = PQresultErrorMessage(result);
        const char *state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        const bool deadlock = state && std::string_view(state) == "40P01";
        PQclear(result);
        // A failed script may leave its transaction open.
        PQclear(PQexec(pg, "rollback"));
        // Thrown as a type of its own so that reset() can repeat just this failure.
        if (deadlock)
            throw DeadlockDetected("SQL failed: " + message);
        throw std::runtime_error("SQL failed: " + message);
    }
    QList<QStringList> rows;
    for (int row = 0; row < PQntuples(result); ++row) {
        QStringList values;
        // NULL becomes a null QString and an empty text an empty one that is not null;
        // storedObjects() depends on the difference.
        for (int column = 0; column < PQnfields(result); ++column)
            values << (PQgetisnull(result, row, column) ? QString()
                                                        : QString::fromUtf8(PQgetvalue(result, row, column)));
        rows << values;
    }
    PQclear(result);
    return rows;
}

// The first column of the first row: rows (a, b) and (c, d) give "a". No row and a NULL value both
// give a null QString, so the two cannot be told apart here.
QString LocalBackend::sqlValue(const QString &query, const QVariantList &params)
{
    const QList<QStringList> rows = sql(query, params);
    return rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first();
}

void LocalBackend::reset()
{
    // A request the test before left in flight (a sign-out, say) may lock rows of two tables in the
    // other order than this: PostgreSQL then ends one of the two, and when it is this one, it runs
    // again.
    for (int attempt = 1;; ++attempt) {
        try {
            emptyTables();
            break;
        } catch (const DeadlockDetected &) {
            // Four deadlocks are tried again and the fifth goes to the caller; other errors are
            // not caught at all.
            if (attempt == 5)
                throw;
        }
    }
    // The files go after the rows that name them. The bucket rows stay, as emptyTables() spares
    // them.
    QDir(m_dataDir.filePath(QStringLiteral("objects"))).removeRecursively();
}

// Empties the tables of every schema but PostgreSQL's own and localbackend, users included, and
// sets sequences back so that their next value is 1. With foreign keys off, the order of the
// tables does not matter. The setting is local to the block's transaction, so later statements on
// this connection have their triggers again.
void LocalBackend::emptyTables()
{
    // DELETE with triggers (foreign keys included) switched off for the transaction: for the few rows
    // tests leave behind it is far quicker than TRUNCATE, which rewrites every table's files.
    sql(QStringLiteral(R"sql(
do $$
declare
    target record;
begin
    set local session_replication_role = replica;
    for target in
        select n.nspname, c.relname, c.relkind from pg_class c join pg_namespace n on n.oid = c.relnamespace
        where c.relkind in ('r', 'p', 'S')
          and n.nspname not in ('pg_catalog', 'information_schema', 'pg_toast', 'localbackend')
          and n.nspname not like 'pg_temp%'
          and not (n.nspname = 'storage' and c.relname = 'buckets')
    loop
        if target.relkind = 'S' then
            perform setval(format('%I.%I', target.nspname, target.relname)::regclass, 1, false);
        else
            execute format('delete from %I.%I', target.nspname, target.relname);
        end if;
    end loop;
end
$$)sql"));
}

QNetworkAccessManager &LocalBackend::network()
{
    // Made on first use, and again after stop() has dropped it.
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    return *m_network;
}

// Sends the anon key as apikey and as bearer unless a token is given. The path is simply appended
// to the base URL, so it has to start with a slash.
HttpReply LocalBackend::request(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body,
                                const QString &token, const Headers &headers)
{
    Headers all{{"apikey", m_anonKey.toUtf8()},
                {"Authorization", "Bearer " + (token.isEmpty() ? m_anonKey : token).toUtf8()}};
    if (!body.isEmpty())
        all.append({QByteArray("Content-Type"), QByteArray("application/json")});
    for (const auto &header : headers) {
        // A given header replaces the default of the same name in any letter case, and one with an
        // empty value just removes it: {"Authorization", ""} sends no Authorization at all, and
        // {"content-type", "text/plain"} takes the place of the JSON type.
        all.removeIf([&](const auto &existing) {
            return existing.first.compare(header.first, Qt::CaseInsensitive) == 0;
        });
        if (!header.second.isEmpty())
            all.append(header);
    }
    return exchange(network(), method, QUrl(m_url.toString() + pathAndQuery), all, body);
}

} // namespace hl::test
