/*
 * Keeps query parameters in the order they were added, repeats included, and hands the whole list
 * to formBody() for encoding.
 */
#include "backend/client/query_string.h"

#include "base/net/form_body.h"

namespace hl::backend {

void QueryString::append(const QString &key, const QString &value)
{
    m_items.append({key, value});
}

void QueryString::set(const QString &key, const QString &value)
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].first == key) {
            m_items[i].second = value;
            // Runs from the end so that removeAt() never shifts an item still to be checked. The
            // replaced parameter keeps the position of the first one.
            for (qsizetype j = m_items.size() - 1; j > i; --j) {
                if (m_items[j].first == key)
                    m_items.removeAt(j);
            }
            return;
        }
    }
    append(key, value);
}

QString QueryString::value(const QString &key) const
{
    for (const auto &item : m_items) {
        if (item.first == key)
            return item.second;
    }
    return {};
}

QByteArray QueryString::encoded() const
{
    return formBody(m_items);
}

} // namespace hl::backend
