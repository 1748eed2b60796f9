#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace hl {

// How often each word occurs in a text, words kept in the order of their first occurrence.
class WordCounts
{
public:
    void add(const QString &word);

    // 0 for a word the text does not hold.
    qint64 count(const QString &word) const { return m_counts.value(word); }
    const QStringList &words() const { return m_words; }

    friend bool operator==(const WordCounts &, const WordCounts &) = default;

private:
    QHash<QString, qint64> m_counts;
    QStringList m_words;
};

} // namespace hl
