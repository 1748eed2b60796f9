#pragma once

#include "support/app_session/page_host.h"
#include "support/messages/conversation_members.h"

#include <QString>
#include <QStringList>

#include <memory>

class QMessageBox;

namespace hl {
class ConversationScreen;
class ConversationPane;
} // namespace hl

namespace hl::test {

// A member's conversation window on the offscreen screen, as the secondary process builds it, with
// what the tests look at and press.
class ConversationWindow
{
public:
    // `launchUserId` is what the launch object claims the user is (by default the member's own id).
    ConversationWindow(Member &member, const QString &roomId, const QString &partnerId,
                       const QString &launchUserId = {});
    ~ConversationWindow();

    ConversationScreen &screen() const { return *m_screen; }
    ConversationPane *pane() const;
    PageHost &host() const { return *m_host; }

    // The messages on show, oldest first, each as "own:" or "other:" and its text.
    QStringList shown() const;
    // Types into the message line and presses Enter.
    void send(const QString &text);
    QString typedText() const;
    // Presses the delete cross of the row showing `text`.
    void pressDeleteOf(const QString &text);
    // The alert or question open over the window, or none.
    QWidget *openDialog() const;
    void enterPin(const QString &pin);

private:
    std::unique_ptr<PageHost> m_host;
    ConversationScreen *m_screen;
};

} // namespace hl::test
