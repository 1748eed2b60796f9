#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace hl {

// The strip under the conversation: one line for the message and, while it holds text, the send
// button. While a send runs the line cannot be edited and the button is disabled, so what was sent
// is what stays there if the send fails.
class MessageInputBar : public QWidget
{
    Q_OBJECT
public:
    static const QString placeholder;

    explicit MessageInputBar(QWidget *parent = nullptr);

    QString text() const;
    void clear();
    void setSending(bool sending);
    bool isSending() const { return m_sending; }

Q_SIGNALS:
    // The send button or Enter, with the text exactly as typed (never empty).
    void submitted(const QString &text);

private:
    void submit();
    void refreshButton();

    QLineEdit *m_field;
    QToolButton *m_send;
    bool m_sending = false;
};

} // namespace hl
