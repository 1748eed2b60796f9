#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <random>

namespace hl::test {

// Random note documents as a store may hold them: every attribute the editor writes, other editors'
// attributes and embeds, elements that are no insert at all, CJK, emoji (surrogate pairs), empty
// lines, empty texts and characters the text layer treats as line ends.
class RandomDelta
{
public:
    explicit RandomDelta(unsigned seed) : m_random(seed) {}

    QJsonArray document();
    QString text(int maxLength);
    QJsonObject inlineAttributes();
    QJsonObject lineAttributes();
    QJsonObject embed();
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

private:
    QJsonValue oddValue();

    std::mt19937 m_random;
};

} // namespace hl::test
