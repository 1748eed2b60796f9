#pragma once

#include "base/state/subscription.h"
#include "features/notes/models/note_model.h"

#include <QFrame>

#include <functional>

class QLabel;
class QStackedWidget;

namespace hl {

class ActivitySpinner;
class AuthorAvatar;
class ProviderContainer;

// One note of another user in the search overlay: its title, a two-line preview of its text, and its
// author with the note's date (a spinner while the profile loads, a red notice when it cannot).
class SharedNoteEntry : public QFrame
{
    Q_OBJECT
public:
    static const QString authorErrorText;

    SharedNoteEntry(ProviderContainer &providers, const NoteModel &note, std::function<void()> onChoose,
                    QWidget *parent = nullptr);

    QString previewText() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void renderAuthor();

    ProviderContainer &m_providers;
    QString m_creatorId;
    std::function<void()> m_onChoose;
    Subscription m_author;
    QLabel *m_preview;
    QStackedWidget *m_authorLine;
    ActivitySpinner *m_spinner;
    QLabel *m_error;
    QWidget *m_authorRow;
    AuthorAvatar *m_avatar;
    QLabel *m_name;
    QLabel *m_email;
};

} // namespace hl
