#pragma once

#include <QString>
#include <QStringList>

namespace hl {

// The like patterns one keyword is looked for with. The keyword's own characters are taken literally
// ('%' and '_' escaped), so a keyword matches itself and never acts as a wildcard.
struct NoteSearchPatterns
{
    // The keyword without white space at either end.
    QString keyword;
    // The keyword without any white space.
    QString keywordWithoutSpaces;
    // Anywhere in the text.
    QString contains;
    // As a whole word: inside, at the start, at the end, or the whole text.
    QStringList words;
    // The keyword's words in order, anything between them.
    QString flexible;

    static NoteSearchPatterns forKeyword(const QString &keyword);
};

} // namespace hl
