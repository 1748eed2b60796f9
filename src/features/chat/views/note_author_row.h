#pragma once

#include "base/state/subscription.h"

#include <QString>
#include <QWidget>

class QLabel;

namespace hl {

class ActivitySpinner;
class ProviderContainer;

// The author of a referenced note: a round avatar (the profile picture when the user has one, else a
// person mark) and the user name, with an optional line under the name. While the profile loads a
// spinner stands in for it; a profile that cannot be loaded shows `errorText`.
class NoteAuthorRow : public QWidget
{
    Q_OBJECT
public:
    struct Look
    {
        int avatarRadius = 12;
        QString errorText;
        int namePixelSize = 13;
        bool boldName = false;
        // Shown under the name; empty: no second line.
        QString subline;
    };

    NoteAuthorRow(ProviderContainer &providers, const QString &userId, Look look, QWidget *parent = nullptr);

    // The user name as shown, or empty while it is not shown.
    QString shownName() const;
    // The error text as shown, or empty.
    QString shownError() const;

private:
    void render();
    void renderAvatar();

    ProviderContainer &m_providers;
    QString m_userId;
    Look m_look;
    QString m_avatarUrl;
    Subscription m_profile;
    ActivitySpinner *m_spinner;
    QLabel *m_error;
    QLabel *m_avatar;
    QLabel *m_name;
    QLabel *m_subline;
};

} // namespace hl
