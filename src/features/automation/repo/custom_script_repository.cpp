/*
 * Reads and writes custom scripts with their cells, and the likes and usage rows beside them.
 * Saving and updating go through remote procedures that take the whole draft; the rest are plain
 * table queries. Where a user matters, the caller passes the id in; it is not looked up here. Long
 * reads are ordered by a unique key and fetched in pages, then turned into models. Every public
 * method passes its failures to failWith, which logs one line and throws an AppException, usage
 * records included.
 */
#include "features/automation/repo/custom_script_repository.h"

#include "backend/backend_client_provider.h"
#include "backend/rest/all_rows.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/json/json_row.h"
#include "base/log/console.h"
#include "base/time/iso_date_time_writer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QVariantList>

#include <exception>
#include <utility>

namespace hl {

namespace {

const QString scriptsTable = QStringLiteral("custom_scripts");
const QString cellsTable = QStringLiteral("custom_script_cells");
const QString likesTable = QStringLiteral("custom_script_likes");
const QString usageTable = QStringLiteral("custom_script_usage");
const QString idColumn = QStringLiteral("id");
const QString scriptIdColumn = QStringLiteral("script_id");
const QString userIdColumn = QStringLiteral("user_id");
// The cells are embedded in their script's row, so one query brings scripts and cells together.
const QString scriptsWithCells = QStringLiteral(
    "*, custom_script_cells(id, script_id, cell_order, code_content, cell_type, created_at, updated_at)");

// Writes one console line and throws the operation's failure, carrying the caught error's text.
[[noreturn]] void failWith(const QString &consolePrefix, const QString &messagePrefix)
{
    // Works only inside a catch block, where there is a current exception. The text is taken once
    // and used for both the console and the thrown message, so the two tell the same cause.
    const QString cause = errorText(std::current_exception());
    printWarning(consolePrefix + cause);
    throw AppException(messagePrefix + cause);
}

QJsonObject draftArguments(const CustomScriptDraft &draft, const QString &userId)
{
    // Shared by create and update, so both send the same fields. The cells go as one array of code
    // in the draft's order, without ids of their own, and the time stamp comes from this
    // computer's clock.
    return QJsonObject{
        {QStringLiteral("owner_id"), userId},
        {QStringLiteral("script_name"), draft.name},
        {QStringLiteral("script_description"), nullableJson(draft.description)},
        {QStringLiteral("script_is_public"), draft.isPublic},
        {QStringLiteral("script_share_level"), draft.shareLevel},
        {QStringLiteral("cell_codes"), QJsonArray::fromStringList(draft.cells)},
        {QStringLiteral("stamped_at"), toIsoLocal(QDateTime::currentDateTime())},
    };
}

QJsonObject likeRow(const QString &scriptId, const QString &userId)
{
    return QJsonObject{{scriptIdColumn, scriptId}, {userIdColumn, userId}};
}

QJsonObject usageRow(const QString &scriptId, const QString &userId)
{
    return QJsonObject{
        {scriptIdColumn, scriptId},
        {userIdColumn, userId},
        {QStringLiteral("action_type"), QStringLiteral("add_to_scenario")},
    };
}

// A freshly written script: the counts and the like flag wait for the next load.
CustomScriptModel writtenScript(const QJsonValue &answer)
{
    CustomScriptModel script = CustomScriptModel::fromJson(answer.toObject());
    script.likesCount = 0;
    script.usageCount = 0;
    script.isLikedByCurrentUser = false;
    return script;
}

// The user's own scripts and others' public ones, newest first, each with its cells in cell order.
backend::RestQuery accessibleScripts(backend::SupabaseClient &client, const QString &userId)
{
    using backend::Condition;
    // Reads as: user_id is the user's, or the script is public and user_id is someone else's. The
    // user's own private scripts therefore match the first part, and others' private ones match
    // neither.
    const QList<Condition> ownOrOthersPublic{
        Condition::eq(QStringLiteral("user_id"), userId),
        Condition::allOf({Condition::eq(QStringLiteral("is_public"), true),
                          Condition::neq(QStringLiteral("user_id"), userId)})};
    backend::RestQuery query = client.from(scriptsTable).select(scriptsWithCells);
    // The last order sorts the cells inside each script and not the scripts themselves. Ordering
    // by id after created_at gives scripts of the same moment a fixed place, which reading page by
    // page depends on: otherwise a row could be skipped or read twice between pages.
    query.orFilter(ownOrOthersPublic)
        .order(QStringLiteral("created_at"), {.ascending = false})
        .order(QStringLiteral("id"))
        .order(QStringLiteral("cell_order"), {.referencedTable = cellsTable});
    return query;
}

// The rows as models, each marked liked when one of the user's likes names it.
QList<CustomScriptModel> scriptsFrom(const QJsonArray &rows, const QJsonArray &likes)
{
    // A set, so that marking the scripts takes one quick look-up each and not a pass over all
    // likes.
    QSet<QString> liked;
    for (const QJsonValue &like : likes)
        liked.insert(JsonRow(like.toObject(), QStringLiteral("custom_script_likes row")).id(u"script_id"));
    QList<CustomScriptModel> scripts;
    scripts.reserve(rows.size());
    for (const QJsonValue &value : rows) {
        QJsonObject row = value.toObject();
        const QString id = JsonRow(row, QStringLiteral("custom_scripts row")).id(u"id");
        // Written into a copy of the row before the model is made; the rows passed in stay
        // unchanged.
        row.insert(QStringLiteral("is_liked_by_current_user"), liked.contains(id));
        scripts.append(CustomScriptModel::fromJson(row));
    }
    return scripts;
}

// Ids go into the query's address, so a long list is asked for a part at a time.
constexpr qsizetype idsPerRead = 100;

} // namespace

CustomScriptRepository::CustomScriptRepository(backend::SupabaseClient &client) : m_client(&client)
{
}

QCoro::Task<QList<CustomScriptModel>> CustomScriptRepository::getAllAccessibleScripts(QString userId) const
{
    try {
        // Read page by page: past the server's row cap a single read is cut without a word.
        QCoro::Task<QJsonArray> readingScripts = backend::readAllRows(accessibleScripts(client(), userId));
        // The likes are asked for only after the scripts have arrived, so the two reads run one
        // after the other. The client is fetched anew for the second one and checked again, as it
        // may have gone during the wait.
        const QJsonArray rows = co_await readingScripts;
        // One look-up for all likes of the user, not one per script.
        backend::RestQuery likesQuery = client().from(likesTable).select(QStringLiteral("script_id"));
        // The order by id is for the paging, not for the result, which ends up in a set.
        likesQuery.eq(QStringLiteral("user_id"), userId).order(QStringLiteral("id"));
        // The query is moved into the read, so likesQuery must not be used after this line.
        QCoro::Task<QJsonArray> readingLikes = backend::readAllRows(std::move(likesQuery));
        const QJsonArray likes = co_await readingLikes;
        co_return scriptsFrom(rows, likes);
    } catch (const std::exception &) {
        failWith(QStringLiteral("Error fetching accessible scripts: "),
                 QStringLiteral("Failed to fetch accessible scripts: "));
    }
}

QCoro::Task<QList<CustomScriptModel>> CustomScriptRepository::getReadableScripts(QStringList ids) const
{
    try {
        // Without this, an id repeated in two different parts would bring its script twice.
        ids.removeDuplicates();
        QList<CustomScriptModel> scripts;
        // 250 ids make three reads, of 100, 100 and 50, since mid stops at the end of the list. An
        // empty list makes no request and returns no scripts.
        for (qsizetype first = 0; first < ids.size(); first += idsPerRead) {
            QVariantList part;
            for (const QString &id : ids.mid(first, idsPerRead))
                part.append(id);
            backend::RestQuery query = client().from(scriptsTable).select(scriptsWithCells);
            // Rows are sorted by id within a part only, so the result does not follow the order of
            // the ids given. An id that brings no row is simply missing from the result: callers
            // should match scripts by id, not by position.
            query.inFilter(idColumn, part)
                .order(idColumn)
                .order(QStringLiteral("cell_order"), {.referencedTable = cellsTable});
            for (const QJsonValue &row : co_await backend::readAllRows(std::move(query)))
                scripts.append(CustomScriptModel::fromJson(row.toObject()));
        }
        // No likes are read here, so unlike in getAllAccessibleScripts the models carry no
        // worked-out like flag.
        co_return scripts;
    } catch (const std::exception &) {
        failWith(QStringLiteral("Error fetching scripts: "), QStringLiteral("Failed to fetch scripts: "));
    }
}

QCoro::Task<CustomScriptModel> CustomScriptRepository::saveCustomScript(CustomScriptDraft draft,
                                                                        QString userId) const
{
    try {
        // Script and cells travel in a single call, not as a script insert followed by cell
        // inserts from here.
        const QJsonValue answer =
            co_await client().rpc(QStringLiteral("create_custom_script"), draftArguments(draft, userId));
        co_return writtenScript(answer);
    } catch (const std::exception &) {
        failWith(QStringLiteral("Error saving custom script: "),
                 QStringLiteral("Failed to save custom script: "));
    }
}

QCoro::Task<CustomScriptModel>
CustomScriptRepository::updateCustomScript(QString scriptId, CustomScriptDraft draft, QString userId) const
{
    try {
        // The whole draft is sent, not just what changed, so the caller must fill in the fields
        // and cells it wants to keep as well.
        QJsonObject arguments = draftArguments(draft, userId);
        arguments.insert(QStringLiteral("script_id_param"), scriptId);
        const QJsonValue answer = co_await client().rpc(QStringLiteral("update_custom_script"), arguments);
        co_return writtenScript(answer);
    } catch (const std::exception &) {
        failWith(QStringLiteral("Error updating custom script: "),
                 QStringLiteral("Failed to update custom script: "));
    }
}

QCoro::Task<bool> CustomScriptRepository::deleteCustomScript(QString scriptId, QString userId) const
{
    try {
        // The cells go with the script. The row rules match only the owner's row, so a script of
        // another user deletes nothing and is refused here.
        const QJsonArray deleted = co_await client()
                                       .from(scriptsTable)
                                       .deleteRows()
                                       .eq(QStringLiteral("id"), scriptId)
                                       .eq(QStringLiteral("user_id"), userId)
                                       .select(QStringLiteral("id"));
        // An id that no longer exists also deletes nothing and gets the same message. The select
        // on the delete is what returns the deleted rows; this check depends on it.
        if (deleted.isEmpty())
            throw AppException(QStringLiteral("Exception: You can only delete your own scripts"));
        co_return true;
    } catch (const std::exception &) {
        failWith(QStringLiteral("Error deleting custom script: "),
                 QStringLiteral("Failed to delete custom script: "));
    }
}

QCoro::Task<bool> CustomScriptRepository::toggleScriptLike(QString scriptId, QString userId) const
{
    try {
        // Only whether a like exists matters, so one id is enough.
        const QJsonArray existing = co_await client()
                                        .from(likesTable)
                                        .select(idColumn)
                                        .eq(scriptIdColumn, scriptId)
                                        .eq(userIdColumn, userId)
                                        .limit(1);
        if (!existing.isEmpty()) {
            // Deletes by script and user and not by the id just read, so any further like rows of
            // the same pair go as well.
            co_await client()
                .from(likesTable)
                .deleteRows()
                .eq(scriptIdColumn, scriptId)
                .eq(userIdColumn, userId);
            co_return false;
        }
        co_await client().from(likesTable).insert(likeRow(scriptId, userId));
        // The returned value is the state after the call: true for a like just added, false for
        // one just taken away.
        co_return true;
    } catch (const std::exception &) {
        failWith(QStringLiteral("Error toggling script like: "),
                 QStringLiteral("Failed to toggle script like: "));
    }
}

QCoro::Task<void> CustomScriptRepository::recordScriptUsage(QString scriptId, QString userId) const
{
    try {
        // Unlike recordTemplateUsage in the template repo, a failure here reaches the caller, who
        // must catch it if adding the script should go on regardless.
        co_await client().from(usageTable).insert(usageRow(scriptId, userId));
    } catch (const std::exception &) {
        failWith(QStringLiteral("Error recording script usage: "),
                 QStringLiteral("Failed to record script usage: "));
    }
}

backend::SupabaseClient &CustomScriptRepository::client() const
{
    // The repository does not own the client. The QPointer becomes null when the client is
    // destroyed, so going through this method turns a late call into an exception the callers'
    // catch blocks can report.
    if (!m_client)
        throw AppException(QStringLiteral("The backend client is gone."));
    return *m_client;
}

// Watching the client's provider ties the repository to the client it was made with; the shared
// pointer keeps the repository alive for its holders, but not the client.
const Provider<std::shared_ptr<CustomScriptRepository>> customScriptRepositoryProvider{[](Ref &ref) {
    return std::make_shared<CustomScriptRepository>(*ref.watch(backendClientProvider));
}};

} // namespace hl
