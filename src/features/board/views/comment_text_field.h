#pragma once

#include <QPlainTextEdit>

namespace hl {

// The text field of the comment line: Enter sends, Shift+Enter breaks the line where the cursor is. It
// shows one line and grows with its text up to a few, scrolling inside beyond that.
class CommentTextField : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit CommentTextField(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Enter without Shift.
    void sendRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fitLines();
    int heightForLines(int lines) const;
};

} // namespace hl
