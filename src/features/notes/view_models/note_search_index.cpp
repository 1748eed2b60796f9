/*
 * Lays the notes' lower-cased texts end to end in one string and answers a query by a single
 * forward scan over it. reset() fills the three members in step, so entry i of m_starts is the
 * offset where note i begins, and match() turns hit offsets back into notes through those
 * ascending starts.
 */
#include "features/notes/view_models/note_search_index.h"

#include <QJsonValue>
#include <QStringMatcher>

#include <algorithm>

namespace hl {

namespace {

// The title and the document's inserted text, one line each, lower-cased.
QString searchIndexHaystack(const NoteModel &note)
{
    QString text = note.title;
    text.append(QLatin1Char('\n'));
    for (const QJsonValue &operation : note.content) {
        const QJsonValue insert = operation.toObject().value(QStringLiteral("insert"));
        if (insert.isString())
            text.append(insert.toString());
    }
    return text.toLower();
}

} // namespace

void NoteSearchIndex::reset(QList<NoteModel> notes)
{
    m_notes = std::move(notes);
    m_text.clear();
    m_starts.clear();
    m_starts.reserve(m_notes.size());
    for (const NoteModel &note : std::as_const(m_notes)) {
        m_starts.append(m_text.size());
        m_text.append(searchIndexHaystack(note));
        m_text.append(QChar(u'\0'));
    }
}

QList<NoteModel> NoteSearchIndex::match(const QString &query) const
{
    QList<NoteModel> found;
    if (query.isEmpty() || query.contains(QChar(u'\0')))
        return found;
    const QStringMatcher matcher(query.toLower());
    qsizetype position = 0;
    while ((position = matcher.indexIn(m_text, position)) >= 0) {
        // The note holding the hit; the scan goes on at the next note.
        const auto next = std::upper_bound(m_starts.cbegin(), m_starts.cend(), position);
        // With starts 0, 10 and 25, a hit at 12 makes next point at 25, index 2, so the note is 2
        // - 1 = 1. Scanning resumes at 25, so further hits in note 1 do not add it twice.
        found.append(m_notes[(next - m_starts.cbegin()) - 1]);
        if (next == m_starts.cend())
            break;
        position = *next;
    }
    return found;
}

} // namespace hl
