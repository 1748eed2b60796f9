/*
 * Keeps one subscription per key and reports their callbacks through one signal that carries the
 * key.
 */
#include "ui/row_watches.h"

namespace hl {

RowWatches::RowWatches(Subscribe subscribe, QObject *parent)
    : QObject(parent), m_subscribe(std::move(subscribe))
{
}

void RowWatches::watch(const QString &key)
{
    // Checked first because emplace's argument would already have subscribed a second time.
    if (m_watches.contains(key))
        return;
    m_watches.emplace(key, m_subscribe(key, [this, key] { Q_EMIT changed(key); }));
}

} // namespace hl

#include "moc_row_watches.cpp"
