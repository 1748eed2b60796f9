#pragma once

#include "features/accounts/view_models/signed_in_profile_watch.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QStackedWidget;

namespace hl {

class ActivitySpinner;
class GoogleCalendarLink;
class ProviderContainer;

// The content of "내 연결": the Google Calendar switch and whether the account is linked, following
// the signed-in user's profile. The switch moves only when the profile records the change, and is
// disabled while a link or unlink runs. Where no keyring keeps the tokens, a note under it says so and
// names the owner-only file that does; it is asked again after each link or unlink, which may be when
// the keyring first fails to store them.
class GoogleCalendarSection : public QWidget
{
    Q_OBJECT
public:
    explicit GoogleCalendarSection(ProviderContainer &providers, QWidget *parent = nullptr);
    ~GoogleCalendarSection() override;

    QCheckBox *calendarSwitch() const { return m_switch; }
    QLabel *storageNote() const { return m_storageNote; }
    GoogleCalendarLink *link() const { return m_link; }

private:
    void render();
    void switchMoved(bool on);
    void showStorageNotice();

    ProviderContainer &m_providers;
    GoogleCalendarLink *m_link;
    QStackedWidget *m_states;
    QLabel *m_error;
    QLabel *m_status;
    QCheckBox *m_switch;
    QLabel *m_storageNote;
    SignedInProfileWatch m_user;
};

} // namespace hl
