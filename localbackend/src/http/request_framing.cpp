#include "http/request_framing.h"

#include "http/header_names.h"

#include <QByteArrayList>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

namespace hl::localbackend {

namespace {

// A chunk-size or trailer line; real ones are a few bytes.
constexpr qsizetype maxLineBytes = 4096;
constexpr qint64 unboundedSize = std::numeric_limits<qint64>::max();

// The characters of a token (a method, a header's name), by byte.
constexpr std::array<bool, 256> tokenCharacters = [] {
    std::array<bool, 256> table{};
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = true;
    for (int c = '0'; c <= '9'; ++c)
        table[c] = true;
    for (const char c : std::string_view("!#$%&'*+-.^_`|~"))
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

bool isTokenCharacter(char c)
{
    return tokenCharacters[static_cast<unsigned char>(c)];
}

bool isToken(QByteArrayView text)
{
    for (const char c : text) {
        if (!isTokenCharacter(c))
            return false;
    }
    return !text.isEmpty();
}

// Searched with memchr and compared in place: a head's few short lines are searched and compared
// a few dozen times per request, where the general functions' calls would cost more than the work.
qsizetype indexOfByte(QByteArrayView text, char c, qsizetype from = 0)
{
    if (from >= text.size())
        return -1;
    const void *at = std::memchr(text.data() + from, c, size_t(text.size() - from));
    return at ? static_cast<const char *>(at) - text.data() : -1;
}

bool equalBytes(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && (a.isEmpty() || std::memcmp(a.data(), b.data(), size_t(a.size())) == 0);
}

// Digits only; a number too large for any body reads as unbounded.
bool parseLength(QByteArrayView text, int base, qint64 *length)
{
    if (text.isEmpty())
        return false;
    qint64 value = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return false;
        value = value > (unboundedSize - digit) / base ? unboundedSize : value * base + digit;
    }
    *length = value;
    return true;
}

// Where the blank line that ends a head ends, searching from `from`; -1 when it has not come yet.
qsizetype headEnd(QByteArrayView buffer, qsizetype from)
{
    for (qsizetype i = indexOfByte(buffer, '\n', from); i >= 0; i = indexOfByte(buffer, '\n', i + 1)) {
        if (i + 1 < buffer.size() && buffer[i + 1] == '\n')
            return i + 2;
        if (i + 2 < buffer.size() && buffer[i + 1] == '\r' && buffer[i + 2] == '\n')
            return i + 3;
    }
    return -1;
}

qsizetype leadingBlankLines(QByteArrayView data)
{
    qsizetype count = 0;
    while (count < data.size() && (data[count] == '\r' || data[count] == '\n'))
        ++count;
    return count;
}

// Whether a Connection header's list holds `option`.
bool hasConnectionOption(QByteArrayView value, QByteArrayView option)
{
    while (!value.isEmpty()) {
        const qsizetype comma = indexOfByte(value, ',');
        if ((comma < 0 ? value : value.first(comma)).trimmed().compare(option, Qt::CaseInsensitive) == 0)
            return true;
        value = comma < 0 ? QByteArrayView() : value.sliced(comma + 1);
    }
    return false;
}

// The request's method, shared for the ones in use rather than made for each request.
QByteArray methodName(QByteArrayView method)
{
    static const QByteArray common[] = {QByteArrayLiteral("GET"),   QByteArrayLiteral("POST"),
                                        QByteArrayLiteral("PATCH"), QByteArrayLiteral("DELETE"),
                                        QByteArrayLiteral("HEAD"),  QByteArrayLiteral("OPTIONS"),
                                        QByteArrayLiteral("PUT")};
    for (const QByteArray &name : common) {
        if (equalBytes(method, name))
            return name;
    }
    return method.toByteArray();
}

// Largest room made ahead for a declared body: the bytes may never come.
constexpr qint64 maxBodyReserve = 1024 * 1024;

} // namespace

bool RequestFraming::holdsHeadEnd(QByteArrayView data)
{
    const QByteArrayView head = data.sliced(leadingBlankLines(data));
    return head.size() > maxHeadBytes || headEnd(head, 0) >= 0;
}

void RequestFraming::keepBody()
{
    m_keepingBody = true;
    if (m_state == State::FixedBody)
        m_body.reserve(qsizetype(std::min(m_remaining, maxBodyReserve)));
}

void RequestFraming::dropBody()
{
    m_keepingBody = false;
    m_body = QByteArray();
}

void RequestFraming::takeBodyBytes(QByteArrayView data, qsizetype *offset)
{
    const qint64 take = std::min<qint64>(m_remaining, data.size() - *offset);
    if (m_keepingBody)
        m_body.append(data.sliced(*offset, take));
    *offset += take;
    m_remaining -= take;
}

RequestFraming::Event RequestFraming::read(QByteArrayView data, qsizetype *offset)
{
    for (;;) {
        if (m_state == State::FixedBody && m_remaining == 0)
            return bodyDone();
        if (*offset >= data.size())
            return Event::NeedMore;
        switch (m_state) {
        case State::Head:
            return readHeadBytes(data, offset);
        case State::FixedBody:
        case State::ChunkData:
            takeBodyBytes(data, offset);
            if (m_state == State::ChunkData && m_remaining == 0)
                m_state = State::ChunkEnd;
            break;
        case State::ChunkSize:
        case State::ChunkEnd:
        case State::Trailer: {
            bool tooLong = false;
            if (!readLine(data, offset, &tooLong))
                return tooLong ? Event::Malformed : Event::NeedMore;
            const QByteArray line = std::exchange(m_buffer, QByteArray());
            if (m_state == State::ChunkSize) {
                const Event event = readChunkSize(line);
                if (event != Event::NeedMore)
                    return event;
            } else if (m_state == State::ChunkEnd) {
                if (!line.isEmpty())
                    return Event::Malformed;
                m_state = State::ChunkSize;
            } else if (line.isEmpty()) {
                return bodyDone();
            }
            break;
        }
        }
    }
}

void RequestFraming::skipBody(qint64 count)
{
    m_remaining -= std::min(count, bodyBytesAhead());
}

RequestFraming::Event RequestFraming::readHeadBytes(QByteArrayView data, qsizetype *offset)
{
    // Empty lines before a request line are allowed and mean nothing.
    if (m_buffer.isEmpty()) {
        *offset += leadingBlankLines(data.sliced(*offset));
        // The usual case: the whole head came in one read, and is read where it lies.
        const QByteArrayView bytes = data.sliced(*offset, std::min(maxHeadBytes + 1, data.size() - *offset));
        const qsizetype end = headEnd(bytes, 0);
        if (end >= 0) {
            *offset += end;
            return parseHead(bytes.first(end));
        }
    }
    const qsizetype before = m_buffer.size();
    const qsizetype room = std::max<qsizetype>(0, maxHeadBytes + 1 - before);
    m_buffer.append(data.sliced(*offset, std::min(room, data.size() - *offset)));
    // The blank line that ends the head may have begun in earlier bytes.
    const qsizetype end = headEnd(m_buffer, std::max<qsizetype>(0, before - 3));
    if (end < 0) {
        *offset += m_buffer.size() - before;
        return m_buffer.size() > maxHeadBytes ? Event::HeadTooLarge : Event::NeedMore;
    }
    *offset += end - before;
    m_buffer.truncate(end);
    // The head's target is read from these bytes until the next head.
    m_headBytes = std::exchange(m_buffer, QByteArray());
    return parseHead(m_headBytes);
}

RequestFraming::Event RequestFraming::parseHead(QByteArrayView head)
{
    QByteArrayView rest(head);
    const auto nextLine = [&rest] {
        const qsizetype newline = indexOfByte(rest, '\n');
        QByteArrayView line = newline < 0 ? rest : rest.first(newline);
        rest = newline < 0 ? QByteArrayView() : rest.sliced(newline + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        return line;
    };
    // method SP target SP version, with no other space.
    const QByteArrayView requestLine = nextLine();
    const qsizetype firstSpace = indexOfByte(requestLine, ' ');
    const qsizetype lastSpace = requestLine.lastIndexOf(' ');
    if (firstSpace <= 0 || lastSpace == firstSpace)
        return Event::Malformed;
    const QByteArrayView method = requestLine.first(firstSpace);
    const QByteArrayView target = requestLine.sliced(firstSpace + 1, lastSpace - firstSpace - 1);
    const QByteArrayView version = requestLine.sliced(lastSpace + 1);
    if (!isToken(method) || target.isEmpty() || indexOfByte(target, ' ') >= 0 ||
        (!equalBytes(version, "HTTP/1.1") && !equalBytes(version, "HTTP/1.0")))
        return Event::Malformed;
    m_head = Head{};
    // Room for the headers a client library sends, so that the list is not grown one by one.
    m_head.headers.reserve(16);
    m_head.method = methodName(method);
    m_head.target = target;
    // HTTP/1.0 ends the connection after each answer: keeping it would need an answer header saying
    // so, which the gateway does not send.
    m_head.keepAlive = equalBytes(version, "HTTP/1.1");
    bool hasLength = false;
    QByteArrayList encodings;
    bool upgradeToWebSocket = false;
    while (!rest.isEmpty()) {
        const QByteArrayView line = nextLine();
        if (line.isEmpty())
            continue;
        // A folded line (long obsolete) continues the value before it for the handlers; the framing
        // has taken that header's first line already, and goes by it alone.
        if (line.startsWith(' ') || line.startsWith('\t')) {
            if (m_head.headers.isEmpty())
                return Event::Malformed;
            QByteArray &value = m_head.headers.last().second;
            value = QByteArray(value + ' ' + line.trimmed()).trimmed();
            continue;
        }
        const qsizetype colon = indexOfByte(line, ':');
        if (colon <= 0 || !isToken(line.first(colon)))
            return Event::Malformed;
        const QByteArray name = lowerCaseHeaderName(line.first(colon));
        const QByteArrayView value = line.sliced(colon + 1).trimmed();
        m_head.headers.append({name, value.toByteArray()});
        if (equalBytes(name, "connection")) {
            if (hasConnectionOption(value, "close"))
                m_head.keepAlive = false;
        } else if (equalBytes(name, "expect")) {
            m_head.expectsContinue = value.compare("100-continue", Qt::CaseInsensitive) == 0;
        } else if (equalBytes(name, "content-length")) {
            qint64 length = 0;
            if (!parseLength(value, 10, &length) || (hasLength && length != m_head.contentLength))
                return Event::Malformed;
            m_head.contentLength = length;
            hasLength = true;
        } else if (equalBytes(name, "transfer-encoding")) {
            for (const QByteArray &coding : value.toByteArray().split(','))
                encodings.append(coding.trimmed().toLower());
        } else if (equalBytes(name, "upgrade")) {
            upgradeToWebSocket = value.toByteArray().toLower().contains("websocket");
        }
    }
    if (!encodings.isEmpty()) {
        // Either framing alone, never both: two readers of the bytes could disagree on the body.
        if (hasLength || encodings.last() != "chunked" || encodings.count("chunked") != 1)
            return Event::Malformed;
        m_head.chunked = true;
    }
    m_head.webSocketUpgrade =
        upgradeToWebSocket && m_head.method == "GET" && !m_head.chunked && m_head.contentLength == 0;
    m_state = m_head.chunked ? State::ChunkSize : State::FixedBody;
    m_remaining = m_head.chunked ? 0 : m_head.contentLength;
    m_bodyBytes = 0;
    m_bodyLimit = -1;
    m_reportedTooLarge = false;
    m_keepingBody = false;
    m_body.clear();
    return Event::Head;
}

bool RequestFraming::readLine(QByteArrayView data, qsizetype *offset, bool *tooLong)
{
    const qsizetype newline = data.indexOf('\n', *offset);
    const qsizetype end = newline < 0 ? data.size() : newline;
    const qsizetype room = std::max<qsizetype>(0, maxLineBytes + 1 - m_buffer.size());
    m_buffer.append(data.sliced(*offset, std::min(end - *offset, room)));
    *offset = newline < 0 ? data.size() : newline + 1;
    if (m_buffer.size() > maxLineBytes) {
        *tooLong = true;
        return false;
    }
    if (newline < 0)
        return false;
    if (m_buffer.endsWith('\r'))
        m_buffer.chop(1);
    return true;
}

RequestFraming::Event RequestFraming::readChunkSize(QByteArray line)
{
    const qsizetype extension = line.indexOf(';');
    if (extension >= 0)
        line.truncate(extension);
    qint64 size = 0;
    if (!parseLength(line.trimmed(), 16, &size))
        return Event::Malformed;
    m_bodyBytes = size > unboundedSize - m_bodyBytes ? unboundedSize : m_bodyBytes + size;
    m_remaining = size;
    m_state = size == 0 ? State::Trailer : State::ChunkData;
    if (m_bodyLimit >= 0 && m_bodyBytes > m_bodyLimit && !m_reportedTooLarge) {
        m_reportedTooLarge = true;
        return Event::BodyTooLarge;
    }
    return Event::NeedMore;
}

RequestFraming::Event RequestFraming::bodyDone()
{
    m_state = State::Head;
    m_buffer.clear();
    m_remaining = 0;
    return Event::End;
}

} // namespace hl::localbackend
