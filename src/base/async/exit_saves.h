#pragma once

#include "base/state/provider.h"

#include <QObject>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace hl {

// The editors that hold typing the backend may not have stored yet (the open note, the shown
// drawing, a post being written). Before the app quits, each one is asked to store what it holds.
class ExitSaves : public QObject
{
    Q_OBJECT
public:
    // Stores what the editor holds and waits for the writes it started; true when nothing is left
    // unsaved. A save that throws counts as failed.
    using Save = std::function<QCoro::Task<bool>()>;

    // Keeps a save registered while it lives.
    class Registration
    {
    public:
        Registration() = default;
        Registration(std::weak_ptr<ExitSaves> saves, quint64 id);
        ~Registration();
        Registration(Registration &&other) noexcept;
        Registration &operator=(Registration &&other) noexcept;
        Registration(const Registration &) = delete;
        Registration &operator=(const Registration &) = delete;

    private:
        void release();

        std::weak_ptr<ExitSaves> m_saves;
        quint64 m_id = 0;
    };

    // How long quitting waits for the saves before it asks, or, at a session's end, quits anyway.
    static constexpr std::chrono::seconds quitLimit{5};

    // `self` is the shared owner of this registry, which the registration watches.
    [[nodiscard]] static Registration add(const std::shared_ptr<ExitSaves> &self, Save save);

    // Runs every registered save at once and waits for them, for at most `limit` altogether. True when
    // each one stored everything in time; a save still running then counts as failed.
    QCoro::Task<bool> saveAll(std::chrono::milliseconds limit);

    bool isEmpty() const { return m_saves.empty(); }

Q_SIGNALS:
    // One save of the current round ended.
    void saveEnded();

private:
    std::map<quint64, Save> m_saves;
    quint64 m_nextId = 1;
};

// The app's registry; every editor of the app's windows registers in it.
extern const Provider<std::shared_ptr<ExitSaves>> exitSavesProvider;

} // namespace hl
