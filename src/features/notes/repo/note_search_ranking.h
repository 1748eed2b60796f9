#pragma once

#include "features/notes/models/note_model.h"

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace hl {

class TextSimilarity;

// The local half of the keyword search: keeps the candidate rows that hold the keyword as a word,
// hold it with blanks ignored, or answer the question's words, scores them by similarity to the
// question and returns the best ten. Pure and thread-safe, so it may run off the UI thread.
class NoteSearchRanking
{
public:
    NoteSearchRanking(QString keyword, QString userQuery, const TextSimilarity &similarity);

    struct Result
    {
        // The best ten, best first.
        QList<NoteModel> notes;
        // How many rows were kept before the cut.
        qsizetype keptCount = 0;
    };

    // Throws AppException for a row without a text title, or one that is no note.
    Result rank(const QJsonArray &rows) const;

    // Whether the title or content answers the question: it holds the whole question (blanks
    // ignored), or at least 30 % of the question's words other than particles.
    bool containsUserQuery(const QString &title, const QString &content) const;

private:
    struct Scored
    {
        NoteModel note;
        double score = 0;
    };

    bool keeps(const QString &title, const QString &content) const;
    double score(const QString &title, const QString &content) const;
    QList<Scored> keptNotes(const QJsonArray &rows) const;

    QString m_keyword;
    QString m_keywordLowered;
    QString m_keywordWithoutSpacesLowered;
    QString m_queryWithoutSpaces;
    QString m_queryWithoutSpacesLowered;
    QStringList m_queryWords;
    const TextSimilarity &m_similarity;
};

} // namespace hl
