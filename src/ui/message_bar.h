#pragma once

#include "ui/message_bar_options.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace hl {

// A short message at the bottom centre of a window that hides itself after a while, with an optional
// action; in the window's MessageBarSlot when it has one. A window shows one at a time: a new bar
// replaces the one before. Find the live one by its object name "messageBar".
class MessageBar : public QWidget
{
    Q_OBJECT
public:
    // Floats over `host` when it is a window; otherwise the host's layout places it.
    MessageBar(QWidget *host, const QString &text, const MessageBarOptions &options);

    QString text() const;
    QColor colour() const { return m_colour; }

    // Hides the bar now and deletes it once control returns to the event loop.
    void dismiss();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void runAction();
    int naturalWidth() const;
    void place();

    QLabel *m_text;
    QPushButton *m_action = nullptr;
    QColor m_colour;
    std::function<void()> m_onAction;
    bool m_dismissed = false;
};

// The colour of a bar of `severity`, from the theme's message roles.
QColor noticeColour(Severity severity);

// Shows a message bar on the window of `context`, replacing the bar shown there before.
MessageBar *showMessageBar(QWidget *context, const QString &text, const MessageBarOptions &options = {});

// Shows what a view model said in a message bar of its severity; `options` give the rest (its
// severity is the notice's).
MessageBar *showNotice(QWidget *context, const Notice &notice, MessageBarOptions options = {});

} // namespace hl
