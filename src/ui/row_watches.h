#pragma once

#include "base/state/subscription.h"

#include <QObject>
#include <QString>

#include <functional>
#include <unordered_map>

namespace hl {

// The watches a list keeps on what its rows show beside their own data (a row's author, from a
// provider family keyed by user id): each key is watched from the first time a row asks for it, so
// only rows that are drawn load anything, and kept while the list lives.
//
//     m_authors = new RowWatches(
//         [&providers](const QString &id, std::function<void()> changed) {
//             return providers.watch(userProfileProvider(id), std::move(changed));
//         },
//         this);
//     connect(m_authors, &RowWatches::changed, this, &NotesModel::authorChanged);   // dataChanged there
class RowWatches : public QObject
{
    Q_OBJECT
public:
    using Subscribe = std::function<Subscription(const QString &key, std::function<void()> changed)>;

    explicit RowWatches(Subscribe subscribe, QObject *parent = nullptr);

    // Watches `key` from now on; nothing when it is watched already.
    void watch(const QString &key);

Q_SIGNALS:
    void changed(const QString &key);

private:
    Subscribe m_subscribe;
    std::unordered_map<QString, Subscription> m_watches;
};

} // namespace hl
