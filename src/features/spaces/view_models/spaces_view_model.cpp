/*
 * Keeps the signed-in user's list of spaces and runs the operations on spaces through
 * SpacesRepository. The view model loads its list in build() and again after member changes and
 * updates; deleteSpace() edits it at once and reloads only on failure. The stream providers work
 * apart from that state: each subscribes to changes and lets answerEach() run a fresh query for
 * every one. build() and the providers watch the user id, while refreshUserSpaces() just reads it
 * at the time of the call.
 */
#include "features/spaces/view_models/spaces_view_model.h"

#include "base/error/error_text.h"
#include "base/log/console.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/spaces/repo/spaces_repository.h"

#include <QJsonArray>
#include <QJsonObject>

#include <QCoroAsyncGenerator>

#include <exception>
#include <utility>

namespace hl {

namespace {

QString currentErrorText()
{
    // Works only inside a catch block: elsewhere std::current_exception() is null and there is no
    // error to describe.
    return errorText(std::current_exception());
}

// Who is signed in, none while signed out or not yet known; what the lists of spaces follow.
std::optional<QString> userIdOf(const AsyncValue<std::optional<backend::User>> &auth)
{
    if (!auth.hasValue() || !auth.value())
        return std::nullopt;
    return auth.value()->id();
}

std::optional<QString> watchSignedInUser(Ref &ref)
{
    // Selects the id alone, so what the caller depends on is who is signed in, not the other
    // details of the user.
    return ref.watch(select(authStateProvider, userIdOf));
}

QCoro::AsyncGenerator<QList<SpaceModel>> noSpaces()
{
    co_yield QList<SpaceModel>();
}

// Answers every change with one query, one at a time, so answers come in the order of the changes. A
// failed query ends the stream with its error.
template<typename T, typename Change, typename Query>
QCoro::AsyncGenerator<T> answerEach(QCoro::AsyncGenerator<Change> changes, Query query)
{
    // Nothing is queried until `changes` yields its first item, so the first answer also needs a
    // change to set it off.
    auto it = co_await changes.begin();
    while (it != changes.end()) {
        // Awaited apart from the yield: g++ 12 mishandles temporaries inside co_yield.
        T answer = co_await query();
        co_yield answer;
        // The next change is taken only after the answer was handed over, so two queries never
        // overlap: three changes give three queries, one after another.
        co_await ++it;
    }
}

QCoro::Task<QList<SpaceFileInfo>> fileInfosOf(std::shared_ptr<SpacesRepository> repository, QString spaceId)
{
    try {
        const QJsonArray rows = co_await repository->getSpaceFileInfos(spaceId);
        QList<SpaceFileInfo> files;
        files.reserve(rows.size());
        // A row that is not a JSON object reaches fromJson() as an empty object, because
        // toObject() does not fail.
        for (const QJsonValue &row : rows)
            files.append(SpaceFileInfo::fromJson(row.toObject()));
        co_return files;
    } catch (const std::exception &) {
        printWarning(QStringLiteral("공간 파일 정보 조회 오류: ") + currentErrorText());
        throw;
    }
}

} // namespace

QCoro::Task<QList<SpaceModel>> SpacesViewModel::build()
{
    m_repository = ref().read(spacesRepositoryProvider);
    // Watched before the first suspension, and before the signed-out return, so that a later
    // sign-in builds the list again.
    const std::optional<QString> userId = watchSignedInUser(ref());
    if (!userId)
        co_return QList<SpaceModel>();
    co_return co_await _loadUserSpaces(*userId);
}

QCoro::Task<void> SpacesViewModel::refreshUserSpaces()
{
    const auto guard = keepAlive();
    const std::optional<QString> userId = signedInUserId();
    // Returns before setLoading(); otherwise a signed-out call would leave the state loading for
    // good.
    if (!userId)
        co_return;
    setLoading();
    try {
        setData(co_await _loadUserSpaces(*userId));
    } catch (...) {
        // The error stops here and lives on in the state, so callers awaiting this method do not
        // see a failed load as an exception.
        setError(std::current_exception());
    }
}

QCoro::Task<void> SpacesViewModel::addMember(QString spaceId, QString userId)
{
    const auto guard = keepAlive();
    try {
        printLine(QStringLiteral("ViewModel: 멤버 추가 시도 - SpaceId: ") + spaceId +
                  QStringLiteral(", UserId: ") + userId + QStringLiteral(", Role: member"));
        // The local copy shares ownership, so the repository outlives the suspension whatever
        // happens to m_repository.
        const std::shared_ptr<SpacesRepository> repository = this->repository();
        co_await repository->addMember(spaceId, userId);
        printLine(QStringLiteral("ViewModel: 멤버 추가 완료"));
    } catch (const std::exception &) {
        printWarning(QStringLiteral("멤버 추가 오류: ") + currentErrorText());
        throw;
    }
    // Outside the try block: the member is already added, so a failed reload must not be reported
    // as a failed addition.
    co_await refreshUserSpaces();
}

QCoro::Task<void> SpacesViewModel::removeMember(QString spaceId, QString userId)
{
    const auto guard = keepAlive();
    try {
        printLine(QStringLiteral("ViewModel: 멤버 제거 시도 - SpaceId: ") + spaceId +
                  QStringLiteral(", UserId: ") + userId);
        const std::shared_ptr<SpacesRepository> repository = this->repository();
        co_await repository->removeMember(spaceId, userId);
        printLine(QStringLiteral("ViewModel: 멤버 제거 완료"));
    } catch (const std::exception &) {
        printWarning(QStringLiteral("멤버 제거 오류: ") + currentErrorText());
        throw;
    }
    // Reached only when the removal succeeded, since the handler above throws again.
    co_await refreshUserSpaces();
}

QCoro::Task<QList<SpaceMember>> SpacesViewModel::getSpaceMembers(QString spaceId)
{
    const auto guard = keepAlive();
    try {
        const std::shared_ptr<SpacesRepository> repository = this->repository();
        co_return co_await repository->getMembers(spaceId);
    } catch (const std::exception &) {
        printWarning(QStringLiteral("멤버 목록 조회 오류: ") + currentErrorText());
        throw;
    }
}

QCoro::Task<void> SpacesViewModel::updateSpace(QString spaceId, SpaceUpdate update)
{
    const auto guard = keepAlive();
    try {
        // The keys are the column names the repository receives. A field left empty is sent as an
        // empty string, so callers fill in all four, including those the user did not touch.
        const QJsonObject columns{{QStringLiteral("title"), update.title},
                                  {QStringLiteral("description"), update.description},
                                  {QStringLiteral("visibility"), update.visibility},
                                  {QStringLiteral("category"), update.category}};
        const std::shared_ptr<SpacesRepository> repository = this->repository();
        co_await repository->updateSpace(spaceId, columns);
        printLine(QStringLiteral("Repository 업데이트 완료"));
    } catch (const std::exception &) {
        printWarning(QStringLiteral("공간 업데이트 오류: ") + currentErrorText());
        throw;
    }
    co_await refreshUserSpaces();
    printLine(QStringLiteral("사용자 공간 목록 새로고침 완료"));
}

QCoro::Task<QList<SpaceFileInfo>> SpacesViewModel::getSpaceFileInfos(QString spaceId)
{
    const auto guard = keepAlive();
    // Shares fileInfosOf() with spaceFileInfosProvider, so both convert rows and print failures
    // alike.
    co_return co_await fileInfosOf(repository(), spaceId);
}

QCoro::Task<void> SpacesViewModel::deleteFile(QString spaceId, QString storageId, QString fileNameOrId)
{
    const auto guard = keepAlive();
    try {
        const std::shared_ptr<SpacesRepository> repository = this->repository();
        co_await repository->deleteSpaceFile(spaceId, storageId, fileNameOrId);
        printLine(QStringLiteral("파일 삭제 완료: ") + fileNameOrId);
    } catch (const std::exception &) {
        printWarning(QStringLiteral("파일 삭제 오류: ") + currentErrorText());
        throw;
    }
}

QCoro::Task<void> SpacesViewModel::deleteSpace(QString spaceId)
{
    const auto guard = keepAlive();
    // With no loaded list there is nothing to trim, and the deletion goes ahead all the same.
    // Otherwise a copy is trimmed and set as the new state: deleting B from A, B, C shows A, C
    // before the backend has answered.
    if (state().hasValue()) {
        QList<SpaceModel> rest = state().value();
        rest.removeIf([&spaceId](const SpaceModel &space) { return space.id == spaceId; });
        setData(std::move(rest));
    }
    // Carries the error out of the handler, because C++ forbids co_await inside a catch block and
    // the reload has to be awaited.
    std::exception_ptr failure;
    try {
        const std::shared_ptr<SpacesRepository> repository = this->repository();
        co_await repository->deleteSpace(spaceId);
    } catch (...) {
        failure = std::current_exception();
        printWarning(QStringLiteral("공간 삭제 오류: ") + currentErrorText());
    }
    // On success no reload is needed, as the space was already taken out above.
    if (!failure)
        co_return;
    // The space may still be there: show what the backend holds now.
    co_await refreshUserSpaces();
    // A failed reload has become the state's error by now, so the caller still gets the deletion's
    // own failure.
    std::rethrow_exception(failure);
}

QCoro::Task<QByteArray> SpacesViewModel::downloadFile(QString storageId, QString fileId)
{
    const auto guard = keepAlive();
    const std::shared_ptr<SpacesRepository> repository = this->repository();
    // Nothing is printed here on failure; the exception goes straight to the caller.
    co_return co_await repository->downloadFile(storageId, fileId);
}

QCoro::Task<QList<SpaceModel>> SpacesViewModel::_loadUserSpaces(QString userId)
{
    try {
        const std::shared_ptr<SpacesRepository> repository = this->repository();
        co_return co_await repository->getUserSpaces(userId);
    } catch (const std::exception &) {
        // Printed here for both callers: build() lets the exception through, refreshUserSpaces()
        // stores it in the state.
        printWarning(QStringLiteral("공간 로드 오류: ") + currentErrorText());
        throw;
    }
}

std::shared_ptr<SpacesRepository> SpacesViewModel::repository()
{
    // Covers an operation called before build() has set the repository.
    if (!m_repository)
        m_repository = ref().read(spacesRepositoryProvider);
    return m_repository;
}

std::optional<QString> SpacesViewModel::signedInUserId()
{
    // Reads without watching, so an operation adds no dependency that would rebuild the view
    // model.
    return userIdOf(ref().read(authStateProvider));
}

const NotifierProvider<SpacesViewModel> spacesProvider;

const StreamProvider<QList<SpaceModel>> spacesStreamProvider{[](Ref &ref) {
    const std::optional<QString> userId = watchSignedInUser(ref);
    const std::shared_ptr<SpacesRepository> repository = ref.read(spacesRepositoryProvider);
    // Signed out, no subscription is opened: noSpaces() yields one empty list and ends.
    if (!userId)
        return noSpaces();
    // The query captures the repository and the id by value because it runs long after this
    // function has returned.
    return answerEach<QList<SpaceModel>>(
        repository->subscribeToSpaces(*userId, ref.lifetime()),
        [repository, userId = *userId] { return repository->getUserSpaces(userId); });
}};

const StreamProviderFamily<SpaceModel, QString> spaceDetailStreamProvider{[](Ref &ref, QString spaceId) {
    // A new session reads the row with the new user's rights.
    watchSignedInUser(ref);
    const std::shared_ptr<SpacesRepository> repository = ref.read(spacesRepositoryProvider);
    return answerEach<SpaceModel>(repository->subscribeToSpaceById(spaceId, ref.lifetime()),
                                  [repository, spaceId] { return repository->getSpaceById(spaceId); });
}};

const StreamProviderFamily<QList<SpaceFileInfo>, QString> spaceFileInfosProvider{
    [](Ref &ref, QString spaceId) {
        // The id is not used, so the subscription is opened even while nobody is signed in.
        watchSignedInUser(ref);
        const std::shared_ptr<SpacesRepository> repository = ref.read(spacesRepositoryProvider);
        return answerEach<QList<SpaceFileInfo>>(
            repository->subscribeToSpaceFiles(spaceId, ref.lifetime()),
            [repository, spaceId] { return fileInfosOf(repository, spaceId); });
    }};

} // namespace hl
