/*
 * Turns body chunks into event texts. feed() hands each chunk to the line splitter and passes the
 * complete lines to processLine(), which gathers the open event in m_buffer and appends finished
 * ones to the caller's list. finish() must follow the last chunk, or an unterminated line and the
 * open event are lost. Once m_done is set, both return nothing.
 */
#include "base/net/data_line_event_reader.h"

#include "base/net/stream_format_error.h"

#include <QStringDecoder>

namespace hl {

namespace {

QString decodeLine(QByteArrayView bytes)
{
    // Lines end only at ASCII bytes, so a well-formed line never splits a character and each line
    // decodes on its own. The BOM flag only stops the decoder from eating a leading U+FEFF.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw StreamFormatError(QStringLiteral("The event stream is not valid UTF-8"));
    return text;
}

} // namespace

DataLineEventReader::DataLineEventReader(qsizetype maxEventBytes)
    : m_lines(maxEventBytes), m_maxEventBytes(maxEventBytes)
{
}

QStringList DataLineEventReader::feed(QByteArrayView chunk)
{
    QStringList events;
    if (m_done)
        return events;
    m_lines.push(chunk);
    try {
        while (!m_done) {
            const std::optional<QByteArrayView> line = m_lines.next();
            if (!line)
                break;
            processLine(*line, events);
        }
    } catch (const StreamFormatError &) {
        m_lines.clear(); // the rest of the chunk must not be read after the caller let go of it
        throw;
    }
    // The end marker may sit in the middle of a chunk; what follows it is dropped.
    if (m_done)
        m_lines.clear();
    return events;
}

QStringList DataLineEventReader::finish()
{
    QStringList events;
    if (m_done)
        return events;
    const QByteArray rest = m_lines.takeRest();
    if (!rest.isEmpty())
        processLine(rest, events);
    closeOpenEvent(events);
    return events;
}

void DataLineEventReader::processLine(QByteArrayView bytes, QStringList &events)
{
    QString line = decodeLine(bytes);
    // Only the first line can carry a byte order mark; a later U+FEFF is kept as text.
    if (m_atStreamStart) {
        m_atStreamStart = false;
        if (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
    }
    const QString trimmed = line.trimmed();
    if (trimmed == u"data: [DONE]") {
        closeOpenEvent(events);
        m_done = true;
        return;
    }
    if (line.startsWith(u"data: ")) {
        // "data: a" directly followed by "data: b" delivers "a" here, while "b" becomes the open
        // event.
        if (m_inEvent)
            events.append(std::exchange(m_buffer, QString()));
        m_buffer = line.sliced(6);
        // The size is counted in raw bytes with the prefix included, not in decoded characters.
        m_bufferBytes = bytes.size();
        m_inEvent = true;
    } else if (!trimmed.isEmpty()) {
        if (!m_inEvent)
            return;
        m_bufferBytes += bytes.size();
        if (m_bufferBytes > m_maxEventBytes) {
            // Dropped before throwing, so a later finish() cannot deliver the truncated event.
            m_buffer.clear();
            m_inEvent = false;
            throw StreamFormatError(
                QStringLiteral("An event of the stream holds more than %1 bytes").arg(m_maxEventBytes));
        }
        // "data: {" followed by the line "}" gives "{}".
        m_buffer += line;
    } else if (m_inEvent && !m_buffer.isEmpty()) {
        // An event still without text is left open by a blank line, so a later line can fill it.
        events.append(std::exchange(m_buffer, QString()));
        m_inEvent = false;
    }
}

void DataLineEventReader::closeOpenEvent(QStringList &events)
{
    if (m_inEvent && !m_buffer.isEmpty())
        events.append(std::exchange(m_buffer, QString()));
    // Closes the event even when it had no text to deliver.
    m_inEvent = false;
}

} // namespace hl
