#pragma once

#include "base/error/notice.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

namespace hl {

class ProviderContainer;

// The Google Calendar switch of the settings: links the signed-in user's Google account (the browser
// sign-in, then the profile records the link and its refresh token) or unlinks it (the profile first,
// then the stored tokens). One run at a time: the switch stays disabled while busy().
class GoogleCalendarLink : public QObject
{
    Q_OBJECT
public:
    explicit GoogleCalendarLink(ProviderContainer &providers, QObject *parent = nullptr);
    ~GoogleCalendarLink() override;

    bool isBusy() const { return m_busy; }

    QCoro::Task<Notice> link();
    QCoro::Task<Notice> unlink();
    // What to tell about where the tokens of a link are kept: empty in a keyring, else that they are in
    // an owner-only file, which one, and why.
    QCoro::Task<QString> storageNotice();

Q_SIGNALS:
    void busyChanged(bool busy);

private:
    QCoro::Task<Notice> run(QCoro::Task<Notice> (*change)(QPointer<ProviderContainer>));
    void setBusy(bool busy);

    ProviderContainer &m_providers;
    bool m_busy = false;
};

} // namespace hl
