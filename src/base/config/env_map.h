#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace hl {

// Key-value settings read from a `.env` file, keeping the order of the file. A key given twice keeps
// its first place and its last value, as a shell sourcing the file would.
class EnvMap
{
public:
    void insert(const QString &key, const QString &value);

    bool contains(const QString &key) const { return m_index.contains(key); }
    std::optional<QString> value(const QString &key) const;
    QStringList keys() const;
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

private:
    struct Entry
    {
        QString key;
        QString value;
    };

    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_index;
};

} // namespace hl
