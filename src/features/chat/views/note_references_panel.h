#pragma once

#include "features/ai/models/note_reference.h"

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace hl {

class ProviderContainer;

// The notes an answer was grounded in, one card each, in a column 300 wide with the title "참조된 노트"
// and a close button. A click on a card previews the note. The panel keeps nothing of the page: the
// page makes a new one for another answer and removes it when `onClose` is called.
class NoteReferencesPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int panelWidth = 300;

    NoteReferencesPanel(ProviderContainer &providers, QList<NoteReference> notes,
                        std::function<void()> onClose, QWidget *parent = nullptr);

    const QList<NoteReference> &notes() const { return m_notes; }

    // The text of a note document, its line breaks folded into single blanks; embeds add nothing.
    static QString _extractContentPreview(const QJsonArray &content);

private:
    QWidget *_buildNoteCard(const NoteReference &note);
    void openPreview(const NoteReference &note);

    QList<NoteReference> m_notes;
    std::function<void()> m_onClose;
    ProviderContainer &m_providers;
};

} // namespace hl
