#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <array>
#include <vector>

namespace hl {

// The words of a question looked up in a note's lowered title and content, all of them in one pass
// over each text instead of one pass per word: a table by first character names the few words that
// may start at each place, so a search over thousands of notes reads each note once.
class NoteQuestionWords
{
public:
    // `words` lowered, without white space; a word listed twice counts twice.
    explicit NoteQuestionWords(const QStringList &words);

    bool isEmpty() const { return m_total == 0; }

    // Whether at least 30 % of the words are part of `title` or of `content`.
    bool shareFoundIn(QStringView title, QStringView content) const;

private:
    struct Word
    {
        QString text;
        // How often the question lists it.
        qsizetype count = 0;
        // Its first two characters, the second in the high half (none for a word of one), told apart
        // from a text's in one comparison before the whole word is.
        quint32 lead = 0;
        quint32 leadMask = 0;
    };

    static Word questionWordOf(const QString &text);
    // Marks the words found in `text`; true as soon as the found ones make the share.
    bool findIn(QStringView text, bool *found, qsizetype &foundCount) const;

    std::vector<Word> m_words;
    qsizetype m_total = 0;
    // The empty word, listed when the question starts or ends with white space, is part of any text.
    qsizetype m_alwaysFound = 0;
    // The fewest found words that make the share.
    qsizetype m_needed = 0;
    // The words whose first character has a given low byte: m_byFirst[m_firstStart[b]] up to
    // m_byFirst[m_firstStart[b + 1]].
    std::array<int, 257> m_firstStart{};
    std::vector<int> m_byFirst;
};

} // namespace hl
