#pragma once

#include "document/similarity/text_similarity.h"
#include "features/notes/models/note_model.h"
#include "features/notes/repo/note_question_words.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace hl {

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

    // Whether a note row is one the search keeps, before any cut.
    bool keeps(const QJsonObject &row) const;

    // How near a note comes to the question: 0.3 × the similarity of the title to the question plus
    // 0.7 × that of the content, plus 0.2, each side with its white space removed.
    double score(const QString &title, const QString &content) const;

    // What the backend needs to keep the same notes: the keyword and the question lowered and without
    // white space, and the question's words lowered, particles left out.
    const QString &keywordCompact() const { return m_keywordWithoutSpacesLowered; }
    const QString &questionCompact() const { return m_queryWithoutSpacesLowered; }
    const QStringList &questionWords() const { return m_queryWords; }

private:
    struct Scored
    {
        QJsonObject row;
        double score = 0;
    };

    // One note's title and content, each lowered once per note.
    struct Texts
    {
        QString title;
        QString content;
    };

    static void lowerInto(const QString &title, const QString &content, Texts &texts);
    // Reads the row's title and content text straight into the buffers, lowered. Throws AppException
    // for a row without a text title.
    static void lowerInto(const QJsonObject &row, Texts &texts);
    static Texts textsOf(const QString &title, const QString &content);
    bool answersQuestion(const Texts &texts) const;
    bool keeps(const Texts &texts) const;
    double score(const Texts &texts) const;
    double similarityToQuestion(QStringView lowered) const;

    QString m_keywordWithoutSpacesLowered;
    QString m_queryWithoutSpacesLowered;
    QStringList m_queryWords;
    NoteQuestionWords m_queryWordFinder;
    // The one word the similarity measure reads in the question, and its similarity to itself.
    bool m_queryHasText = false;
    QString m_queryMeasuredWord;
    double m_sameWordSimilarity = 0;
};

} // namespace hl
