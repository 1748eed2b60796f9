#pragma once

#include <QFrame>

class QToolButton;

namespace hl {

class ChatTextField;

// The floating input box of the chat page: the text field over a row with the web, note and space
// mode toggles and the send button. Sending is refused while the page is busy with a question.
class ChatInputBox : public QFrame
{
    Q_OBJECT
public:
    explicit ChatInputBox(QWidget *parent = nullptr);

    void setModes(bool web, bool notes, bool spaces);
    // Whether a question may be sent now (no answer on its way).
    void setSendAllowed(bool allowed);
    void clearText();
    void setText(const QString &text);
    // Gives back a question that could not be asked, unless the user has typed another since.
    void restoreText(const QString &text);
    QString text() const;
    void focusInput();

    ChatTextField *field() const { return m_field; }
    QToolButton *sendButton() const { return m_send; }
    QToolButton *webToggle() const { return m_web; }
    QToolButton *noteToggle() const { return m_notes; }
    QToolButton *spaceToggle() const { return m_spaces; }

Q_SIGNALS:
    void submitted(const QString &text);
    void webToggled();
    void noteToggled();
    void spaceToggled();

private:
    void refreshSend();
    void submit(const QString &text);

    ChatTextField *m_field;
    QToolButton *m_web;
    QToolButton *m_notes;
    QToolButton *m_spaces;
    QToolButton *m_send;
    bool m_sendAllowed = true;
};

} // namespace hl
