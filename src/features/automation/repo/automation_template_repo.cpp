/*
 * Lists, fetches, creates, deletes and likes stored templates through backend queries, and records
 * their use. Rows come back as JSON and become models; the three list methods also work out the
 * current user's like flag on the way. Each method does its work inside a try block, including the
 * sign-in check, so a missing user or a lost client is reported like a failed request. Deleting
 * goes through getTemplate first, so its view check applies there too.
 */
#include "features/automation/repo/automation_template_repo.h"

#include "backend/auth/auth_client.h"
#include "backend/backend_client_provider.h"
#include "backend/rest/like_pattern.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"

#include <QJsonArray>
#include <QJsonObject>

#include <exception>

namespace hl {

namespace {

const QString templatesTable = QStringLiteral("automation_templates");
const QString templateUsageTable = QStringLiteral("automation_template_usage");
// The left join keeps templates that nobody has liked; an inner join would drop them from the
// lists.
const QString templatesWithLikes = QStringLiteral("*, automation_template_likes!left(user_id)");
const QString templateCreatedAt = QStringLiteral("created_at");

// Throws the operation's failure, carrying the caught error's text.
[[noreturn]] void failTemplateOperation(const QString &prefix)
{
    // Call this only from inside a catch block: std::current_exception is empty elsewhere. As it
    // never returns, the coroutines need no co_return after it. Prefixes add up when one operation
    // calls another, as deleteTemplate does with getTemplate.
    throw AppException(prefix + errorText(std::current_exception()));
}

// The row as a model, marked liked when its like rows name the user. The backend lets a user read only
// their own like rows, so any row there is theirs; the id check keeps that from being assumed.
AutomationTemplateModel listedTemplate(QJsonObject row, const std::optional<QString> &userId)
{
    // Stays false when signed out, whatever like rows came along.
    bool liked = false;
    if (userId) {
        for (const QJsonValue &like : row.value(QStringLiteral("automation_template_likes")).toArray())
            liked = liked || like.toObject().value(QStringLiteral("user_id")).toString() == *userId;
    }
    // The row was passed by value, so adding the flag leaves the caller's array as it was.
    row.insert(QStringLiteral("is_liked_by_current_user"), liked);
    return AutomationTemplateModel::fromJson(row);
}

QList<AutomationTemplateModel> listedTemplates(const QJsonArray &rows, const std::optional<QString> &userId)
{
    QList<AutomationTemplateModel> templates;
    templates.reserve(rows.size());
    for (const QJsonValue &row : rows)
        templates.append(listedTemplate(row.toObject(), userId));
    return templates;
}

void filterByName(backend::RestQuery &query, const std::optional<QString> &search)
{
    // A missing and an empty search both mean no filter, so clearing the search field lists
    // everything again.
    if (search && !search->isEmpty())
        query.ilike(QStringLiteral("name"), backend::likeContaining(*search));
}

} // namespace

AutomationTemplateRepo::AutomationTemplateRepo(backend::SupabaseClient &client) : m_client(&client)
{
}

QCoro::Task<QList<AutomationTemplateModel>>
AutomationTemplateRepo::getPublicTemplates(int offset, std::optional<QString> search) const
{
    try {
        backend::RestQuery query = client().from(templatesTable).select(templatesWithLikes);
        query.eq(QStringLiteral("is_public"), true);
        filterByName(query, search);
        // Both ends of the range count, hence the -1: offset 20 asks for rows 20 to 39, which is
        // 20 rows. The order by id settles equal creation times; without it a template could show
        // up on two pages or on none.
        query.order(templateCreatedAt, {.ascending = false}).order(QStringLiteral("id")).range(offset, offset + pageSize - 1);
        const QJsonArray rows = co_await query;
        // Signed-out users may list public templates too, so the user is optional here; without
        // one no template is marked liked.
        co_return listedTemplates(rows, currentUserId());
    } catch (const std::exception &) {
        failTemplateOperation(QStringLiteral("Failed to fetch public templates: "));
    }
}

QCoro::Task<QList<AutomationTemplateModel>>
AutomationTemplateRepo::getMyTemplates(std::optional<QString> search) const
{
    try {
        // Throws before any request when signed out, and the catch below adds this operation's
        // prefix.
        const QString userId = requireUserId();
        backend::RestQuery query = client().from(templatesTable).select(templatesWithLikes);
        query.eq(QStringLiteral("created_by"), userId);
        filterByName(query, search);
        // The range is fixed at rows 0 to 19, so older templates are reached only by narrowing the
        // search.
        query.order(templateCreatedAt, {.ascending = false}).order(QStringLiteral("id")).range(0, pageSize - 1);
        const QJsonArray rows = co_await query;
        co_return listedTemplates(rows, userId);
    } catch (const std::exception &) {
        failTemplateOperation(QStringLiteral("Failed to fetch my templates: "));
    }
}

QCoro::Task<QList<AutomationTemplateModel>> AutomationTemplateRepo::getPopularTemplates() const
{
    try {
        backend::RestQuery query = client().from(templatesTable).select(templatesWithLikes);
        // Equal like counts are settled by the newer creation time, then by id, so the cut after
        // ten rows falls at the same place for the same data.
        query.eq(QStringLiteral("is_public"), true)
            .order(QStringLiteral("likes_count"), {.ascending = false})
            .order(templateCreatedAt, {.ascending = false})
            .order(QStringLiteral("id"))
            .limit(popularCount);
        const QJsonArray rows = co_await query;
        co_return listedTemplates(rows, currentUserId());
    } catch (const std::exception &) {
        failTemplateOperation(QStringLiteral("Failed to fetch popular templates: "));
    }
}

QCoro::Task<std::optional<AutomationTemplateModel>> AutomationTemplateRepo::getTemplate(QString id) const
{
    try {
        // The like rows are not selected here, so unlike in the lists no like flag is worked out
        // for this model.
        const std::optional<QJsonObject> row =
            co_await client().from(templatesTable).select().eq(QStringLiteral("id"), id).maybeSingle();
        // No matching row is an ordinary answer, not a failure, and gives an empty result.
        if (!row)
            co_return std::nullopt;
        AutomationTemplateModel model = AutomationTemplateModel::fromJson(*row);
        // A row that did arrive but fails the model's own view check is an error, not an empty
        // result. The user is read after the wait, so it is whoever is signed in by then.
        if (!model.canView(currentUserId()))
            throw AppException(QStringLiteral("Access denied to this template"));
        co_return model;
    } catch (const std::exception &) {
        failTemplateOperation(QStringLiteral("Failed to fetch template: "));
    }
}

QCoro::Task<AutomationTemplateModel>
AutomationTemplateRepo::createTemplate(AutomationTemplateModel model) const
{
    try {
        QJsonObject row = model.toJson();
        // The model's own id is not sent, and whatever owner it names is replaced by the signed-in
        // user. Select and single then bring the inserted row back, so the caller gets what was
        // stored, not what was sent.
        row.remove(QStringLiteral("id"));
        row.insert(QStringLiteral("created_by"), requireUserId());
        const QJsonObject stored = co_await client().from(templatesTable).insert(row).select().single();
        co_return AutomationTemplateModel::fromJson(stored);
    } catch (const std::exception &) {
        failTemplateOperation(QStringLiteral("Failed to create template: "));
    }
}

QCoro::Task<void> AutomationTemplateRepo::deleteTemplate(QString id) const
{
    try {
        // Taken before the first wait, so the owner check below compares with the user who asked
        // for the deletion, even if the sign-in changes meanwhile.
        const QString userId = requireUserId();
        // A failure in here arrives with both prefixes: the fetch one inside the delete one.
        const std::optional<AutomationTemplateModel> found = co_await getTemplate(id);
        if (!found)
            throw AppException(QStringLiteral("Template not found"));
        if (found->createdBy != userId)
            throw AppException(QStringLiteral("Permission denied to delete this template"));
        // The backend deletes only the owner's row; nothing deleted means it refused.
        const QJsonArray deleted = co_await client()
                                       .from(templatesTable)
                                       .deleteRows()
                                       .eq(QStringLiteral("id"), id)
                                       .select(QStringLiteral("id"));
        if (deleted.isEmpty())
            throw AppException(QStringLiteral("Permission denied to delete this template"));
    } catch (const std::exception &) {
        failTemplateOperation(QStringLiteral("Failed to delete template: "));
    }
}

QCoro::Task<bool> AutomationTemplateRepo::toggleTemplateLike(QString id) const
{
    try {
        // The result is dropped on purpose: the call is here only to refuse a signed-out user
        // before a request is sent.
        requireUserId();
        QJsonObject arguments;
        arguments.insert(QStringLiteral("template_id_param"), id);
        const QJsonValue liked =
            co_await client().rpc(QStringLiteral("toggle_automation_template_like"), arguments);
        // Checked because toBool turns anything that is not a bool, such as null, into false,
        // which would read as "no longer liked".
        if (!liked.isBool())
            throw AppException(QStringLiteral("The backend did not say whether the template is liked"));
        co_return liked.toBool();
    } catch (const std::exception &) {
        failTemplateOperation(QStringLiteral("Failed to toggle template like: "));
    }
}

QCoro::Task<void> AutomationTemplateRepo::recordTemplateUsage(QString id) const
{
    try {
        // Built inside the try block so that a signed-out user, too, leads only to a warning.
        const QJsonObject row{
            {QStringLiteral("template_id"), id},
            {QStringLiteral("user_id"), requireUserId()},
            {QStringLiteral("action_type"), QStringLiteral("use_template")},
        };
        co_await client().from(templateUsageTable).insert(row);
    } catch (const std::exception &) {
        // A usage statistic: the template is loaded all the same.
        printWarning(QStringLiteral("Failed to record template usage: ") +
                     errorText(std::current_exception()));
    }
}

backend::SupabaseClient &AutomationTemplateRepo::client() const
{
    // The QPointer turns null once the client is destroyed, so a repo that outlives it throws here
    // and does not follow a dangling pointer.
    if (!m_client)
        throw AppException(QStringLiteral("The backend client is gone."));
    return *m_client;
}

std::optional<QString> AutomationTemplateRepo::currentUserId() const
{
    const std::optional<backend::User> user = client().auth().currentUser();
    if (!user)
        return std::nullopt;
    return user->id();
}

QString AutomationTemplateRepo::requireUserId() const
{
    const std::optional<QString> userId = currentUserId();
    if (!userId)
        throw AppException(QStringLiteral("User not authenticated"));
    return *userId;
}

// The repo gets a reference and does not own the client; the provider watches it, so the repo is
// tied to the client it was built with.
const Provider<std::shared_ptr<AutomationTemplateRepo>> automationTemplateRepoProvider{[](Ref &ref) {
    return std::make_shared<AutomationTemplateRepo>(*ref.watch(backendClientProvider));
}};

} // namespace hl
