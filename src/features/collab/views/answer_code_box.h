#pragma once

#include <QFrame>
#include <QList>
#include <QString>

namespace hl {

// A part of an answer's Markdown: text, or the code of one fenced block with the language it names.
struct AnswerPart
{
    bool isCode = false;
    QString text;
    QString language;

    // The answer cut at its fences, in order. A fence left open (an answer still arriving) holds the
    // rest of the text.
    static QList<AnswerPart> split(const QString &markdown);

    friend bool operator==(const AnswerPart &, const AnswerPart &) = default;
};

// One code block of an answer in a dark box of its own: a header with the language and a copy button
// when the block names its language, over the code in a monospace font, unwrapped. A long line
// scrolls inside the box, so the answer around it keeps its width.
class AnswerCodeBox : public QFrame
{
    Q_OBJECT
public:
    // `width` is the box's whole width.
    AnswerCodeBox(const AnswerPart &code, int width, QWidget *parent = nullptr);

Q_SIGNALS:
    // The header's button put the code on the clipboard.
    void copied(const QString &code);
};

} // namespace hl
