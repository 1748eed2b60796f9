#pragma once

#include "base/net/line_splitter.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace hl {

// Reads the looser event framing of services whose every "data: " line starts a new event, so that
// two such lines give two events even without a blank line between them. Other non-blank lines of an
// open event ("event:", "id:", comments, continuations) are glued to its text as they are, without a
// separator, and ignored outside an event; a blank line closes a non-empty event. The line
// "data: [DONE]" (blanks around it allowed) ends the stream; nothing after it is read. At the end of
// the body the open event is delivered even without a closing blank line. The body must be UTF-8.
class DataLineEventReader
{
public:
    static constexpr qsizetype defaultMaxEventBytes = 16 * 1024 * 1024;

    // A line beyond maxEventBytes throws StreamFormatError, and so do bytes that are not UTF-8.
    explicit DataLineEventReader(qsizetype maxEventBytes = defaultMaxEventBytes);

    // The event texts this chunk completes, in stream order.
    QStringList feed(QByteArrayView chunk);

    // At the end of the body: the texts its unterminated last line and the open event complete.
    QStringList finish();

    // True once "data: [DONE]" was read, by feed() or finish(); later chunks are ignored.
    bool isDone() const { return m_done; }

private:
    void processLine(QByteArrayView bytes, QStringList &events);
    void closeOpenEvent(QStringList &events);

    LineSplitter m_lines;
    qsizetype m_maxEventBytes;
    QString m_buffer;
    qsizetype m_bufferBytes = 0;
    bool m_inEvent = false;
    bool m_done = false;
    bool m_atStreamStart = true;
};

} // namespace hl
