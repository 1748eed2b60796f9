#pragma once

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

} // namespace hl
