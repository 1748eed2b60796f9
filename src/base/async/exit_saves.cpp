/*
 * Runs the registered saves side by side and waits for them against one deadline. add() files a
 * callback under a fresh id and returns a Registration whose end erases it again. saveAll() starts
 * a copy of the map; each save reports through a shared SaveRound and then emits saveEnded, which
 * wakes the wait to check the count again.
 */
#include "base/async/exit_saves.h"

#include "base/error/error_text.h"
#include "base/log/console.h"

#include <QDeadlineTimer>
#include <QPointer>

#include <QCoroSignal>

namespace hl {

namespace {

// What one saveAll() knows of its saves; shared with each of them, which may outlive the wait.
struct SaveRound
{
    int running = 0;
    bool allSaved = true;
};

// Takes everything by value: saveAll() drops the returned task, so the frame may outlast its map
// copy, and a lambda's captures must live as long as the coroutine it started.
QCoro::Task<void> runInRound(QPointer<ExitSaves> saves, std::shared_ptr<SaveRound> round, ExitSaves::Save save)
{
    bool saved = false;
    try {
        saved = co_await save();
    } catch (...) {
        // Counted as not saved below, so whoever waits for the saves learns that one failed.
        printWarning(QStringLiteral("Error saving before the app quits: ") +
                     errorText(std::current_exception()));
    }
    round->allSaved = round->allSaved && saved;
    // Lowered before the signal, because the woken saveAll() decides by this count.
    --round->running;
    if (saves)
        Q_EMIT saves->saveEnded();
}

} // namespace

ExitSaves::Registration::Registration(std::weak_ptr<ExitSaves> saves, quint64 id)
    : m_saves(std::move(saves)), m_id(id)
{
}

ExitSaves::Registration::~Registration()
{
    release();
}

ExitSaves::Registration::Registration(Registration &&other) noexcept
    : m_saves(std::move(other.m_saves)), m_id(std::exchange(other.m_id, 0))
{
}

ExitSaves::Registration &ExitSaves::Registration::operator=(Registration &&other) noexcept
{
    if (this != &other) {
        release();
        m_saves = std::move(other.m_saves);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void ExitSaves::Registration::release()
{
    // An empty or moved-from registration, or one whose registry is gone, locks to null and erases
    // nothing.
    if (const std::shared_ptr<ExitSaves> saves = m_saves.lock())
        saves->m_saves.erase(m_id);
    m_saves.reset();
    m_id = 0;
}

ExitSaves::Registration ExitSaves::add(const std::shared_ptr<ExitSaves> &self, Save save)
{
    const quint64 id = self->m_nextId++;
    self->m_saves.emplace(id, std::move(save));
    return Registration(self, id);
}

QCoro::Task<bool> ExitSaves::saveAll(std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    const QPointer<ExitSaves> self(this);
    auto round = std::make_shared<SaveRound>();
    // Set in full before the first start: a save that never suspends ends inside the loop below,
    // before anyone listens for saveEnded. With no saves the wait is skipped and the result is
    // true.
    round->running = int(m_saves.size());
    // A copy: a save may register or release others while it runs.
    const std::map<quint64, Save> saves = m_saves;
    for (const auto &[id, save] : saves)
        runInRound(self, round, save);
    while (round->running > 0) {
        // Each wait gets only what is left: with a limit of 5000 ms and a save ending after 2000,
        // the next wait lasts at most 3000.
        const std::chrono::milliseconds left(deadline.remainingTime());
        if (!self || left.count() <= 0)
            co_return false;
        co_await qCoro(this, &ExitSaves::saveEnded, left);
    }
    co_return round->allSaved;
}

const Provider<std::shared_ptr<ExitSaves>> exitSavesProvider{[](Ref &) {
    return std::make_shared<ExitSaves>();
}};

} // namespace hl

#include "moc_exit_saves.cpp"
