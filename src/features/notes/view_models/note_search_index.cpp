#include "features/notes/view_models/note_search_index.h"

#include <QJsonValue>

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
    m_haystacks.clear();
    m_haystacks.reserve(m_notes.size());
    for (const NoteModel &note : std::as_const(m_notes))
        m_haystacks.append(searchIndexHaystack(note));
}

QList<NoteModel> NoteSearchIndex::match(const QString &query) const
{
    QList<NoteModel> found;
    if (query.isEmpty())
        return found;
    const QString needle = query.toLower();
    for (qsizetype i = 0; i < m_notes.size(); ++i)
        if (m_haystacks[i].contains(needle))
            found.append(m_notes[i]);
    return found;
}

} // namespace hl
