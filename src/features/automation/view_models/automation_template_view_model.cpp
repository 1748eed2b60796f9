/*
 * Loads, searches, likes and deletes automation templates and publishes the outcome as list state.
 * The notifiers start an operation by marking the state, wait for the repository, then write the
 * result or the error text through update. Loads also take a generation number, so that only the
 * latest one may write its result. Public templates come page by page from an offset, while the
 * user's own list is replaced as a whole.
 */
#include "features/automation/view_models/automation_template_view_model.h"

#include "base/error/error_text.h"
#include "features/automation/repo/automation_template_repo.h"

#include <exception>
#include <utility>

namespace hl {

namespace {

// Makes a blank search the same as none: "  " gives no query, and " csv " gives "csv".
std::optional<QString> searchText(const std::optional<QString> &query)
{
    if (!query || query->trimmed().isEmpty())
        return std::nullopt;
    return query->trimmed();
}

} // namespace

// The coroutines copy this shared pointer before they wait, so the repository they call stays
// alive even if a later build replaces the member.
TemplateListState TemplateListNotifier::build()
{
    m_repository = ref().watch(automationTemplateRepoProvider);
    return {};
}

// Changes a copy of the state and sets it in one go. The test for disposal is needed because a
// coroutine can come back from the repository after the notifier has been disposed of.
void TemplateListNotifier::update(const std::function<void(TemplateListState &)> &change)
{
    if (isDisposed())
        return;
    TemplateListState next = state();
    change(next);
    setState(std::move(next));
}

QCoro::Task<bool> TemplateListNotifier::toggleLike(QString id)
{
    const auto guard = keepAlive();
    try {
        const std::shared_ptr<AutomationTemplateRepo> repository = this->repository();
        const bool liked = co_await repository->toggleTemplateLike(id);
        update([&](TemplateListState &next) {
            for (AutomationTemplateModel &model : next.templates) {
                // The count is adjusted here without loading again: 4 becomes 5 on a like, and 0
                // stays 0 on an unlike instead of turning to -1. The loop runs on after a match,
                // as the same template may be listed twice.
                if (model.id == id)
                    model = model.copyWith(liked, std::max<qint64>(0, model.likesCount + (liked ? 1 : -1)));
            }
        });
        co_return true;
    } catch (...) {
        const QString text = errorText(std::current_exception());
        update([&](TemplateListState &next) { next.error = text; });
        co_return false;
    }
}

QCoro::Task<void> PublicTemplatesNotifier::loadTemplates(bool refresh, std::optional<QString> searchQuery)
{
    const auto guard = keepAlive();
    // A refresh skips the isLoading test, so a new search need not wait for a slow older one.
    if (refresh) {
        m_offset = 0;
        m_searchQuery = searchText(searchQuery);
        update([](TemplateListState &next) {
            next.templates.clear();
            next.hasMore = true;
            next.isLoading = false;
        });
    } else if (state().isLoading || !state().hasMore) {
        co_return;
    }
    // Marks this load as the latest. If load 4 is waiting when a refresh takes 5, load 4 finds 4
    // != 5 on its return and leaves offset, rows and error alone.
    const quint64 generation = ++m_generation;
    update([](TemplateListState &next) {
        next.isLoading = true;
        next.error.reset();
    });
    try {
        const std::shared_ptr<AutomationTemplateRepo> repository = this->repository();
        const QList<AutomationTemplateModel> page =
            co_await repository->getPublicTemplates(m_offset, m_searchQuery);
        if (generation != m_generation)
            co_return;
        // Advances by the rows received. With pages of 20, a first page of 20 moves the offset to
        // 20 and keeps hasMore true; a second of 7 moves it to 27 and ends the list. If the last
        // page is exactly full, one more load returns no rows and clears hasMore.
        m_offset += int(page.size());
        update([&](TemplateListState &next) {
            next.templates.append(page);
            next.hasMore = page.size() >= AutomationTemplateRepo::pageSize;
            next.isLoading = false;
        });
    } catch (...) {
        if (generation != m_generation)
            co_return;
        const QString text = errorText(std::current_exception());
        // Offset and hasMore stay as they were, so the next call without refresh asks for the same
        // page again.
        update([&](TemplateListState &next) {
            next.isLoading = false;
            next.error = text;
        });
    }
}

QCoro::Task<void> MyTemplatesNotifier::loadMyTemplates(std::optional<QString> searchQuery)
{
    const auto guard = keepAlive();
    const quint64 generation = ++m_generation;
    // The old rows stay in the list until the new ones arrive, and also when the load fails.
    update([](TemplateListState &next) {
        next.isLoading = true;
        next.error.reset();
    });
    try {
        const std::shared_ptr<AutomationTemplateRepo> repository = this->repository();
        const QList<AutomationTemplateModel> templates =
            co_await repository->getMyTemplates(searchText(searchQuery));
        if (generation != m_generation)
            co_return;
        update([&](TemplateListState &next) {
            next.templates = templates;
            next.isLoading = false;
        });
    } catch (...) {
        // The failure of a replaced load is dropped as well; it would otherwise end the loading
        // mark of the newer one.
        if (generation != m_generation)
            co_return;
        const QString text = errorText(std::current_exception());
        update([&](TemplateListState &next) {
            next.isLoading = false;
            next.error = text;
        });
    }
}

QCoro::Task<bool> MyTemplatesNotifier::deleteTemplate(QString id)
{
    const auto guard = keepAlive();
    try {
        const std::shared_ptr<AutomationTemplateRepo> repository = this->repository();
        // The row is removed only after the repository has returned, so a failed deletion leaves
        // the list as it was and sets the error.
        co_await repository->deleteTemplate(id);
        update([&](TemplateListState &next) {
            next.templates.removeIf([&](const AutomationTemplateModel &model) { return model.id == id; });
        });
        co_return true;
    } catch (...) {
        const QString text = errorText(std::current_exception());
        update([&](TemplateListState &next) { next.error = text; });
        co_return false;
    }
}

const NotifierProvider<PublicTemplatesNotifier> publicTemplatesProvider;
const NotifierProvider<MyTemplatesNotifier> myTemplatesProvider;

const FutureProvider<QList<AutomationTemplateModel>> popularTemplatesProvider{
    [](Ref &ref) -> QCoro::Task<QList<AutomationTemplateModel>> {
        const std::shared_ptr<AutomationTemplateRepo> repository = ref.watch(automationTemplateRepoProvider);
        co_return co_await repository->getPopularTemplates();
    }};

} // namespace hl
