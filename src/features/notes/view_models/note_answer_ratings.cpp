/*
 * Turns the model's rating answer into the list of notes an answer rests on. parse reads the lines
 * into m_ratings; select then sorts the candidates by sortScore and filters them by
 * selectionRating. The two lookups match ids with different strictness, so a note can rank low and
 * still be chosen.
 */
#include "features/notes/view_models/note_answer_ratings.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace hl {

namespace {

constexpr double minimumScore = 3.0;
constexpr qsizetype maximumSources = 5;

// Plain decimal notation only; "high" or "9/10" is no score at all.
double scoreOf(const QString &text)
{
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?$"));
    if (!decimal.match(text).hasMatch())
        return 0.0;
    // A number too large for a double, such as 1e999, matches the pattern but fails to convert,
    // and so scores 0.
    bool ok = false;
    const double score = text.toDouble(&ok);
    return ok ? score : 0.0;
}

// Only plain id lines move a note in the order; the dash is forgiven when choosing.
QString undashed(const QString &noteId)
{
    static const QRegularExpression leadingDash(QStringLiteral("^-\\s*"));
    QString id = noteId;
    id.remove(leadingDash);
    return id.trimmed();
}

QString idOf(const NoteModel &note)
{
    return note.id.value_or(QString());
}

} // namespace

NoteAnswerRatings NoteAnswerRatings::parse(const QString &answer)
{
    NoteAnswerRatings ratings;
    for (const QString &line : answer.split(u'\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QStringList parts = line.split(u',');
        if (parts.size() < 3)
            continue;
        // The line "n1, 8.5, short, but relevant" gives id n1, score 8.5 and the explanation
        // "short, but relevant": the parts from the third on are joined again.
        ratings.m_ratings.append(
            {parts.at(0).trimmed(), scoreOf(parts.at(1).trimmed()), parts.mid(2).join(u',').trimmed()});
    }
    return ratings;
}

double NoteAnswerRatings::sortScore(const QString &noteId) const
{
    for (const NoteAnswerRating &rating : m_ratings) {
        if (rating.noteId == noteId)
            return rating.score;
    }
    return 0.0;
}

NoteAnswerRating NoteAnswerRatings::selectionRating(const QString &noteId) const
{
    for (const NoteAnswerRating &rating : m_ratings) {
        if (undashed(rating.noteId) == noteId)
            return rating;
    }
    return NoteAnswerRating::none();
}

QList<NoteAnswerSource> NoteAnswerRatings::select(QList<NoteModel> candidates) const
{
    std::stable_sort(candidates.begin(), candidates.end(), [this](const NoteModel &a, const NoteModel &b) {
        return sortScore(idOf(a)) > sortScore(idOf(b));
    });
    QList<NoteAnswerSource> sources;
    for (const NoteModel &note : std::as_const(candidates)) {
        if (sources.size() == maximumSources)
            break;
        // A rating line "- n1,9,fits" gives n1 a sort score of 0 but a selection score of 9, so n1
        // comes after the notes with positive sort scores and is still taken if fewer than five
        // were chosen before it.
        const NoteAnswerRating rating = selectionRating(idOf(note));
        if (rating.score >= minimumScore)
            sources.append({note, rating});
    }
    return sources;
}

} // namespace hl
