#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace hl {

// How a space hit is cited in the prompt of a space-grounded answer.
class SpaceHitText
{
public:
    SpaceHitText() = delete;

    // Where the chunk comes from: a video with its time range and link, a document with its type, or
    // the space itself.
    static QString sourceLine(const QJsonObject &hit);
    // "제목: …\n출처: …\n내용:\n…\n".
    static QString format(const QJsonObject &hit);
    // The first `limit` hits, formatted, joined with "\n---\n\n".
    static QString joined(const QList<QJsonObject> &hits, qsizetype limit);
};

} // namespace hl
