/*
 * Turns names into link embeds and back into targets, ignoring case, and tells whether the
 * character before the caret opens the link picker.
 */
#include "features/notes/view_models/note_link_targets.h"

namespace hl {

document::Embed noteLinkEmbed(NoteLinkKind kind, const QString &name)
{
    switch (kind) {
    case NoteLinkKind::Note:
        return document::Embed::noteLink(name);
    case NoteLinkKind::Canvas:
        return document::Embed::canvasLink(name);
    case NoteLinkKind::Pdf:
        break;
    }
    // Pdf leaves the switch and ends here, which also gives a value outside the enum a return.
    return document::Embed::pdfLink(name);
}

std::optional<NoteLinkTarget> findLinkTargetByName(const QList<NoteLinkTarget> &targets, const QString &name)
{
    const QString wanted = name.toLower();
    for (const NoteLinkTarget &target : targets) {
        if (target.name.toLower() == wanted)
            return target;
    }
    return std::nullopt;
}

std::optional<NoteModel> findNoteByLowerTitle(const QList<NoteModel> &notes, const QString &title)
{
    const QString wanted = title.toLower();
    for (const NoteModel &note : notes) {
        if (note.title.toLower() == wanted)
            return note;
    }
    return std::nullopt;
}

std::optional<int> linkPickerOffset(const QString &plainText, int caret)
{
    // The range is checked before at(), which needs a valid index. "ab@" with caret 3 gives 3; "@"
    // alone with caret 1 gives nothing.
    if (caret < 2 || caret > plainText.size() || plainText.at(caret - 1) != u'@')
        return std::nullopt;
    return caret;
}

} // namespace hl
