#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QMouseEvent;

namespace hl {

// Text selected with the mouse across the messages of the conversation. Each message's texts (a
// question's card, an answer's reasoning and Markdown) select on their own; a drag that starts in
// one text and moves over others is taken over here: the first text is selected from where the drag
// started, the texts it passed whole, and the text under the pointer up to it. Ctrl+C in any of them
// then copies the selected parts in conversation order. A new press clears the selection of every
// text but the pressed one.
class MessageSelection : public QObject
{
    Q_OBJECT
public:
    // `texts` gives the selectable texts of the conversation, top to bottom: read-only text edits
    // and selectable labels.
    MessageSelection(QWidget *content, std::function<QList<QWidget *>()> texts, QObject *parent = nullptr);

    // Follows the mouse and the copy key of a text of a newly built item.
    void watch(QWidget *text);
    // The selected parts of every text, in conversation order, one line apart.
    QString selectedText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void press(QWidget *text, const QMouseEvent &event);
    bool drag(const QMouseEvent &event);
    // The text whose top is the last one above the point: the one under it or the nearest above.
    int textIndexAt(const QList<QWidget *> &texts, QPoint global) const;

    QWidget *m_content;
    std::function<QList<QWidget *>()> m_texts;
    QPointer<QWidget> m_anchorText;
    int m_anchorPosition = 0;
    bool m_dragging = false;
    bool m_spansTexts = false;
};

} // namespace hl
