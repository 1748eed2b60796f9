#pragma once

#include <QFrame>
#include <QString>

class QPushButton;

namespace hl {

// The offer of an unsaved copy that a previous run of the app left for the open note: a slim bar at
// the top of the note with a choice to put the copy back into the editor or to throw it away.
class NoteRecoveryBar : public QFrame
{
    Q_OBJECT
public:
    static const QString offerText;
    static const QString restoreText;
    static const QString discardText;

    explicit NoteRecoveryBar(QWidget *parent);

    QPushButton *restoreButton() const { return m_restore; }
    QPushButton *discardButton() const { return m_discard; }

Q_SIGNALS:
    void restoreRequested();
    void discardRequested();

private:
    QPushButton *m_restore;
    QPushButton *m_discard;
};

} // namespace hl
