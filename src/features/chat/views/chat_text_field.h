#pragma once

#include <QPlainTextEdit>

namespace hl {

// The text field of the chat input box: Enter sends, Shift+Enter adds a line break at the end of the
// text. It shows one to five lines and scrolls inside beyond that.
class ChatTextField : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit ChatTextField(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Enter without Shift, with the text as it is (untrimmed).
    void sendRequested(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    // As tall as its text, from one line to the most it shows before it scrolls.
    void fitLines();
    int heightForLines(int lines) const;

    bool m_isShiftPressed = false;
    bool m_isEnterPressed = false;
};

} // namespace hl
